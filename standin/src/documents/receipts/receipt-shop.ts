import { randomUUID } from 'node:crypto';
import { startStandin, type RunningStandin } from '../../testing/fixture.ts';

/** A stand-in whose shop has a French legal identity and sells through one open till. */
export interface ReceiptShop {
  standin: RunningStandin;
  /** Records a sale of a helmet at 20 % and two energy bars at 5.5 %, paid 60 € in cash, to the customer given. */
  recordSale(token?: string, customerId?: string): Promise<{ id: string; receipt_number: string }>;
  /** The token of the shop's open till. */
  registerToken: string;
}

export async function startReceiptShop(options: Parameters<typeof startStandin>[0] = {}): Promise<ReceiptShop> {
  const standin = await startStandin(options);
  const shop = standin.shop.establishmentId;
  standin.db
    .prepare(
      `UPDATE companies SET name = 'Vélos Martin SARL', legal_form = 'SARL', legal_country_code = 'FR', vat_regime = 'reel_simplifie',
         registration_number = '852741966', registry_locality = 'Lyon' WHERE id = (SELECT company_id FROM establishments WHERE id = ?)`,
    )
    .run(shop);
  standin.db
    .prepare(
      `UPDATE establishments SET commercial_name = 'Vélos Martin', address_line1 = '4 place Bellecour', postal_code = '69002', city = 'Lyon',
         phone = '04 78 00 00 09', registration_number = '85274196600018' WHERE id = ?`,
    )
    .run(shop);

  function addArticle(name: string, priceCents: number, vatRate: number): string {
    const id = randomUUID();
    const at = new Date().toISOString();
    standin.db
      .prepare(
        `INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, stock_qty, created_at, updated_at)
         VALUES (?, ?, 'consumable', ?, ?, ?, NULL, ?, ?)`,
      )
      .run(id, shop, name, priceCents, vatRate, at, at);
    return id;
  }

  const register = standin.addRegister();
  const opened = await standin.request('/sessions/open', { method: 'POST', body: JSON.stringify({ opening_float_cents: 0 }), token: standin.token(), headers: { 'X-Register': register.token } });
  if (opened.status !== 201) throw new Error(`the till did not open: ${opened.status} ${await opened.text()}`);

  async function recordSale(token = standin.token(), customerId?: string) {
    const helmet = addArticle('Casque vélo adulte', 4990, 20);
    const bar = addArticle('Barre énergétique', 250, 5.5);
    const reply = await standin.request('/sales', {
      method: 'POST',
      token,
      headers: { 'X-Register': register.token },
      body: JSON.stringify({
        lines: [
          { product_id: helmet, product_name: 'Casque vélo adulte', quantity: 1, unit_ttc_cents: 4990, vat_rate: 20 },
          { product_id: bar, product_name: 'Barre énergétique', quantity: 2, unit_ttc_cents: 250, vat_rate: 5.5 },
        ],
        payments: [{ method: 'cash', amount_cents: 5490, received_cents: 6000 }],
        ...(customerId ? { customer_id: customerId } : {}),
        idempotency_key: randomUUID(),
      }),
    });
    if (reply.status !== 201) throw new Error(`the sale was not recorded: ${reply.status} ${await reply.text()}`);
    return (await reply.json()) as { id: string; receipt_number: string };
  }

  return { standin, recordSale, registerToken: register.token };
}

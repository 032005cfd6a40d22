import { randomUUID } from 'node:crypto';
import { standinCaller, type StandinCall, type TillSuite } from './till-suite.ts';

export interface WorkshopSaleOptions {
  /** The owner's token; signed in afresh when not given. */
  readonly token?: string;
  /** Who opens the session and sells, when not the owner (a training twin's token). */
  readonly seller?: string;
  readonly article: { readonly name: string; readonly price_cents: number };
  readonly opening_float_cents?: number;
  /** A customer created first, for whom the sale is made. */
  readonly customer?: { readonly first_name: string; readonly last_name: string; readonly email: string };
}

export interface WorkshopSale {
  readonly call: StandinCall;
  readonly token: string;
  /** The workshop till's register token. */
  readonly register: string;
  readonly sale: { readonly id: string };
}

/** The workshop till "Atelier" adopted through the stand-in, taken over from whichever computer holds it: its id and register token. */
export async function adoptWorkshopTill(call: StandinCall, token: string): Promise<{ id: string; register: string }> {
  const { registers } = await call<{ registers: { id: string; label: string }[] }>('/terminals', token);
  const atelier = registers.find((register) => register.label === 'Atelier')!;
  const { register_token: register } = await call<{ register_token: string }>('/terminals/adopt', token, { body: { terminal_id: atelier.id, takeover: true } });
  return { id: atelier.id, register };
}

/** What the demo shop's days close by in these journeys. */
const MIDNIGHT_CLOSE = { closing_hour: 0, fiscal_year_start_month: 1, auto_daily_close: true };

/**
 * One article, created at 20 % VAT, sold once in cash on the workshop till "Atelier" adopted
 * through the stand-in, its session opened with the float given.
 */
export async function saleAtTheWorkshop(suite: TillSuite, options: WorkshopSaleOptions): Promise<WorkshopSale> {
  const call = standinCaller(suite);
  const token = options.token ?? (await suite.standin.signIn());
  const seller = options.seller ?? token;
  // The stand-in's days close at 23:00 Paris time: a sale made later would fall on tomorrow, not on the screens' today.
  await call('/establishments/me/closure-schedule', token, { method: 'PUT', body: MIDNIGHT_CLOSE });
  const { register } = await adoptWorkshopTill(call, token);
  await call('/sessions/open', seller, { register, body: { opening_float_cents: options.opening_float_cents ?? 0 } });
  const { name, price_cents } = options.article;
  const article = await call<{ id: string }>('/products', seller, { body: { type: 'consumable', name, price_cents, vat_rate: 20 } });
  const customer = options.customer ? await call<{ id: string }>('/customers', token, { body: options.customer }) : undefined;
  const sale = await call<{ id: string }>('/sales', seller, {
    register,
    body: {
      lines: [{ product_id: article.id, product_name: name, quantity: 1, unit_ttc_cents: price_cents, vat_rate: 20 }],
      payments: [{ method: 'cash', amount_cents: price_cents }],
      ...(customer ? { customer_id: customer.id } : {}),
      idempotency_key: randomUUID(),
    },
  });
  return { call, token, register, sale };
}

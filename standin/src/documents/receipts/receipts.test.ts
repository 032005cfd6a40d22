import { execFileSync } from 'node:child_process';
import { randomUUID } from 'node:crypto';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { getDocument } from 'pdfjs-dist/legacy/build/pdf.mjs';
import { printLength, type PrintRow } from '@tarvo/caisse-core';
import type { Json, JsonCall, RunningStandin } from '../../testing/fixture.ts';
import { editBehindTheService } from '../../testing/sealed-rows.ts';
import { startReceiptShop, type ReceiptShop } from './receipt-shop.ts';

let standin: RunningStandin;
let recordSale: ReceiptShop['recordSale'];
let clock = Date.now();
beforeAll(async () => {
  ({ standin, recordSale } = await startReceiptShop({ settings: { documentLinkSeconds: 120 }, now: () => new Date(clock) }));
});
afterAll(() => standin.close());

const call = (path: string, init?: JsonCall) => standin.call(path, init);

const texts = (rows: readonly PrintRow[]) => rows.flatMap((row) => (row.kind === 'text' ? [row.text] : []));

const rowsOf = (body: Json) => body.rows as PrintRow[];
const shown = (rows: readonly PrintRow[]) => rows.map((row) => (row.kind === 'text' ? `${row.emphasis === 'normal' ? '' : `[${row.emphasis}] `}${row.text}` : `<${row.kind}>`));
const parisMinute = (at: number) =>
  new Intl.DateTimeFormat('fr-FR', { timeZone: 'Europe/Paris', dateStyle: 'short', timeStyle: 'short' }).format(new Date(at));

/** A second shop, of another company, whose owner must not reach the first shop's sales. */
function otherShopOwner(): string {
  const at = new Date().toISOString();
  const companyId = randomUUID();
  const shopId = randomUUID();
  const ownerId = randomUUID();
  standin.db.prepare('INSERT INTO companies (id, name, created_at) VALUES (?, ?, ?)').run(companyId, 'Autre SAS', at);
  standin.db
    .prepare("INSERT INTO establishments (id, company_id, name, currency, locale, legal_country_code, went_live_at, created_at) VALUES (?, ?, 'Autre', 'EUR', 'fr', 'FR', ?, ?)")
    .run(shopId, companyId, at, at);
  standin.db.prepare("INSERT INTO users (id, email, first_name, last_name, created_at) VALUES (?, ?, 'Autre', 'owner', ?)").run(ownerId, `${ownerId}@test.invalid`, at);
  standin.db.prepare("INSERT INTO memberships (user_id, establishment_id, role, permissions) VALUES (?, ?, 'owner', '{}')").run(ownerId, shopId);
  return standin.token({ sub: ownerId, establishmentId: shopId });
}

/** The four document calls of a sale, each with what a successful answer looks like. */
const documentCalls = (sale: { id: string; receipt_number: string }) => [
  { path: `/sales/${sale.id}/receipt/print`, body: { columns: 48 } },
  { path: `/sales/${sale.id}/gift-receipt/print`, body: { columns: 48 } },
  { path: `/sales/receipt/${sale.receipt_number}` },
  { path: `/sales/${sale.id}/gift-receipt/pdf` },
];

async function status(path: string, init: { body?: unknown; token?: string } = {}): Promise<number> {
  const response = await standin.request(path, { method: init.body === undefined ? 'GET' : 'POST', token: init.token ?? standin.token(), body: init.body === undefined ? undefined : JSON.stringify(init.body) });
  await response.arrayBuffer();
  return response.status;
}

/** A PDF's text, line by line, each line's pieces joined as the page places them. */
async function pdfLines(bytes: ArrayBuffer): Promise<{ lines: string[]; width: number }> {
  const document = await getDocument({ data: new Uint8Array(bytes), isEvalSupported: false, verbosity: 0 }).promise;
  const page = await document.getPage(1);
  const content = await page.getTextContent();
  const byLine = new Map<number, string[]>();
  for (const item of content.items) {
    if (!('str' in item) || item.str.trim() === '') continue;
    const y = Math.round(item.transform[5] as number);
    byLine.set(y, [...(byLine.get(y) ?? []), item.str.trim()]);
  }
  const width = page.view[2]!;
  await document.destroy();
  return { lines: [...byLine.entries()].sort(([a], [b]) => b - a).map(([, pieces]) => pieces.join(' ')), width };
}

// How the test shop heads its documents at 32 columns, and the sale's date and number under it.
const HEADER_32 = ['[double]   Vélos Martin', '       4 place Bellecour', '           69002 Lyon', '      Tél. 04 78 00 00 09', '-'.repeat(32)];
const dateAndNumber32 = (sale: { receipt_number: string }) => [`Date            ${parisMinute(clock)}`, `Ticket n°               ${sale.receipt_number}`];

describe('the sale receipt', () => {
  test('a recorded sale prints with the shop, its lines, totals, payment, change, VAT table and mentions, at 32 and 48 columns', async () => {
    const sale = await recordSale();
    const [code, body] = await call(`/sales/${sale.id}/receipt/print`, { body: { columns: 32 } });
    expect(code).toBe(200);
    expect(shown(rowsOf(body))).toEqual([
      ...HEADER_32,
      ...dateAndNumber32(sale),
      'Vendeur                     Test',
      '--------------------------------',
      'Casque vélo adulte  B    49,90\u00a0€',
      'Barre énergétique   A     5,00\u00a0€',
      '  2 x 2,50\u00a0€',
      '--------------------------------',
      "Nombre d'articles              3",
      '================================',
      '[double] TOTAL    54,90\u00a0€',
      '================================',
      'Espèces                  60,00\u00a0€',
      'Rendu                     5,10\u00a0€',
      '<blank>',
      'VENTILATION TVA (EUR)           ',
      'Code   Taux     HT    TVA    TTC',
      'A     5,5\u00a0%   4,74   0,26   5,00',
      'B      20\u00a0%  41,58   8,32  49,90',
      'Total        46,32   8,58  54,90',
      '<blank>',
      '<barcode>',
      '--------------------------------',
      '       Vélos Martin SARL',
      '      SIRET 85274196600018',
      '      RCS Lyon 852 741 966',
      '       4 place Bellecour',
      '           69002 Lyon',
    ]);
    const [, wide] = await call(`/sales/${sale.id}/receipt/print`, { body: { columns: 48 } });
    expect(texts(rowsOf(wide))).toEqual(
      expect.arrayContaining([
        'Casque vélo adulte                  B    49,90\u00a0€',
        `Ticket n°                               ${sale.receipt_number}`,
        'A               5,5\u00a0%     4,74     0,26     5,00',
      ]),
    );
  });

  test('the scan-back code at its foot, scanned at the till, opens that sale for a return', async () => {
    const sale = await recordSale();
    const [, body] = await call(`/sales/${sale.id}/receipt/print`, { body: { columns: 48 } });
    const barcode = rowsOf(body).find((row) => row.kind === 'barcode') as { value: string; caption: string };
    expect(barcode.caption).toBe(sale.receipt_number);
    const [found, returnable] = await call(`/returns/ticket/${barcode.value}`);
    expect([found, returnable.sale_id, returnable.receipt_number]).toEqual([200, sale.id, sale.receipt_number]);
  });

  test.each([32, 42, 48])('at %i columns no row is wider than the paper', async (columns) => {
    const sale = await recordSale();
    for (const path of [`/sales/${sale.id}/receipt/print`, `/sales/${sale.id}/gift-receipt/print`]) {
      const [, body] = await call(path, { body: { columns } });
      for (const row of rowsOf(body)) {
        if (row.kind !== 'text') continue;
        expect(printLength(row.text)).toBeLessThanOrEqual(row.emphasis === 'double' ? Math.floor(columns / 2) : columns);
      }
      expect(texts(rowsOf(body))).toContain('-'.repeat(columns));
    }
  });

  test.each([[31], [40], [64], ['48'], [null], [undefined]])('a width of %s columns is refused', async (columns) => {
    const sale = await recordSale();
    for (const path of [`/sales/${sale.id}/receipt/print`, `/sales/${sale.id}/gift-receipt/print`]) {
      const [code, body] = await call(path, { body: { columns } });
      expect([code, body.message]).toEqual([400, 'COLUMNS_INVALID: columns']);
    }
  });
});

describe('who gets a sale\'s documents', () => {
  test('sellers and journal readers of the shop; nobody else, and another shop\'s sale is not found', async () => {
    const sale = await recordSale();
    const seller = standin.token({ sub: standin.addUser('operator', { can_sell: true }) });
    const reader = standin.token({ sub: standin.addUser('operator', { can_view_journal: true }) });
    const browser = standin.token({ sub: standin.addUser('operator', { can_view_catalogue: true }) });
    const stranger = otherShopOwner();
    for (const { path, body } of documentCalls(sale)) {
      expect([path, await status(path, { body, token: seller })]).toEqual([path, 200]);
      expect([path, await status(path, { body, token: reader })]).toEqual([path, 200]);
      expect([path, await status(path, { body, token: browser })]).toEqual([path, 403]);
      expect([path, await status(path, { body, token: stranger })]).toEqual([path, 404]);
      expect([path, (await standin.request(path, { method: body ? 'POST' : 'GET', body: JSON.stringify(body) })).status]).toEqual([path, 401]);
    }
    for (const { path, body } of documentCalls({ id: randomUUID(), receipt_number: 'T-999999' })) {
      expect([path, await status(path, { body })]).toEqual([path, 404]);
    }
  });
});

describe('the gift receipt', () => {
  test('lists what was sold with its quantities, without a price or a payment', async () => {
    const sale = await recordSale();
    const [code, body] = await call(`/sales/${sale.id}/gift-receipt/print`, { body: { columns: 32 } });
    expect(code).toBe(200);
    expect(shown(rowsOf(body))).toEqual([
      ...HEADER_32,
      '[double]  TICKET CADEAU',
      '--------------------------------',
      ...dateAndNumber32(sale),
      '--------------------------------',
      'Casque vélo adulte             1',
      'Barre énergétique              2',
      '--------------------------------',
      "Nombre d'articles              3",
    ]);
  });

  test('leaves gift cards out, and has nothing to give for a sale of gift cards only', async () => {
    const mixed = await recordSale();
    // Gift cards are not sold by this service yet: the line is made one by hand.
    editBehindTheService(standin.db, ['sale_lines'], () =>
      standin.db.prepare('UPDATE sale_lines SET stored_value = 1, product_name = ? WHERE sale_id = ? AND position = 0').run('Carte cadeau 50 €', mixed.id),
    );
    const [, body] = await call(`/sales/${mixed.id}/gift-receipt/print`, { body: { columns: 48 } });
    expect(texts(rowsOf(body)).join('\n')).not.toContain('Carte cadeau');
    expect(texts(rowsOf(body))).toContain(`Nombre d'articles${' '.repeat(30)}2`);

    const cards = await recordSale();
    editBehindTheService(standin.db, ['sale_lines'], () => standin.db.prepare('UPDATE sale_lines SET stored_value = 1 WHERE sale_id = ?').run(cards.id));
    for (const { path, body: request } of documentCalls(cards).filter((call) => call.path.includes('gift'))) {
      expect(await call(path, { body: request })).toEqual([422, { message: 'GIFT_RECEIPT_NOTHING_TO_GIVE' }]);
    }
    expect((await call(`/sales/${cards.id}/receipt/print`, { body: { columns: 48 } }))[0]).toBe(200);
  });
});

describe('the receipt files', () => {
  test('the receipt is a signed address of a PDF drawn on 80 mm paper, served until it expires', async () => {
    const sale = await recordSale();
    const [code, body] = await call(`/sales/receipt/${sale.receipt_number}`);
    expect(code).toBe(200);
    const url = body.url as string;
    expect(url).toMatch(/^http:\/\/localhost:\d+\/files\//);
    // The address is all it takes: no bearer goes with it.
    const file = await fetch(url);
    expect([file.status, file.headers.get('content-type')]).toEqual([200, 'application/pdf']);
    const { lines, width } = await pdfLines(await file.arrayBuffer());
    expect(width).toBeCloseTo(226.77, 1);
    expect(lines).toEqual(expect.arrayContaining(['Vélos Martin', `Ticket n° ${sale.receipt_number}`, 'Casque vélo adulte B 49,90 €', 'TOTAL 54,90 €', 'Espèces 60,00 €']));

    clock += 121_000;
    expect((await fetch(url)).status).toBe(410);
    // A new request gives a new address that works again.
    const [, again] = await call(`/sales/receipt/${sale.receipt_number}`);
    expect((await fetch(again.url as string)).status).toBe(200);
  });

  test('the gift receipt PDF is the gift receipt drawn, saved under the receipt number', async () => {
    const sale = await recordSale();
    const response = await standin.request(`/sales/${sale.id}/gift-receipt/pdf`, { token: standin.token() });
    expect(response.status).toBe(200);
    expect(response.headers.get('content-type')).toBe('application/pdf');
    expect(response.headers.get('content-disposition')).toBe(`attachment; filename*=UTF-8''${sale.receipt_number}-cadeau.pdf`);
    const { lines } = await pdfLines(await response.arrayBuffer());
    expect(lines).toEqual(expect.arrayContaining(['TICKET CADEAU', 'Barre énergétique 2']));
    expect(lines.join('\n')).not.toContain('€');
  });
});

describe('receipt files in other languages', () => {
  // Read back by another reader than the tests' own: what a customer's PDF viewer shows.
  const pdfText = async (url: string): Promise<string> => {
    const folder = mkdtempSync(join(tmpdir(), 'receipt-'));
    try {
      const file = join(folder, 'receipt.pdf');
      writeFileSync(file, Buffer.from(await (await fetch(url)).arrayBuffer()));
      return execFileSync('pdftotext', ['-layout', '-enc', 'UTF-8', file, '-'], { encoding: 'utf8' });
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  };

  test.for([
    // Polish letters WinAnsi lacks print bare, as on the thermal printer; German needs none of that.
    { locale: 'pl', expected: ['Vélos Martin', 'Obslugiwal(a)', 'Liczba artykulów', 'Gotówka', 'ZESTAWIENIE VAT (EUR)'] },
    { locale: 'de', expected: ['Vélos Martin', 'Es bediente', 'Rückgeld', 'MWST-AUFSTELLUNG (EUR)', 'Barre énergétique'] },
  ])('a receipt in $locale reads back with no letter turned into "?"', async ({ locale, expected }) => {
    standin.db.prepare('UPDATE establishments SET locale = ? WHERE id = ?').run(locale, standin.shop.establishmentId);
    try {
      const sale = await recordSale();
      const [, body] = await call(`/sales/receipt/${sale.receipt_number}`);
      const text = await pdfText(body.url as string);
      expect(text).not.toContain('?');
      for (const piece of expected) expect(text).toContain(piece);
    } finally {
      standin.db.prepare("UPDATE establishments SET locale = 'fr' WHERE id = ?").run(standin.shop.establishmentId);
    }
  });
});

describe('training', () => {
  test('a training sale prints its bands and its "ENT-" number, and is found by either number only in training', async () => {
    const sellerId = standin.addUser('operator', { can_sell: true });
    const entered = await standin.request('/training/enter', { method: 'POST', token: standin.token({ sub: sellerId }), body: JSON.stringify({ supervisor_user_id: standin.shop.ownerId }) });
    const { training_token: training } = (await entered.json()) as { training_token: string };
    const twin = standin.db.prepare('SELECT id FROM establishments WHERE training_twin_of = ?').get(standin.shop.establishmentId) as { id: string };
    // Recorded at the real till, then moved into the twin, as a sale made in training is kept.
    const sale = await recordSale(standin.token({ sub: sellerId }));
    editBehindTheService(standin.db, ['sales'], () => standin.db.prepare('UPDATE sales SET establishment_id = ? WHERE id = ?').run(twin.id, sale.id));

    const [code, body] = await call(`/sales/${sale.id}/receipt/print`, { body: { columns: 48 }, token: training });
    expect(code).toBe(200);
    const lines = texts(rowsOf(body));
    const band = ['='.repeat(48), '              SIMULATION - FACTICE', ' Entraînement - sous la responsabilité de Test', '                     owner', '='.repeat(48)];
    expect(lines.slice(0, 5)).toEqual(band);
    expect(lines.slice(-5)).toEqual(band);
    expect(lines).toContain(`Ticket n°                           ENT-${sale.receipt_number}`);
    // Printed on the real shop's identity.
    expect(lines.map((line) => line.trim())).toContain('Vélos Martin SARL');
    // No code that the real till would read as one of its own sales.
    expect(rowsOf(body).some((row) => row.kind === 'barcode')).toBe(false);
    const [, gift] = await call(`/sales/${sale.id}/gift-receipt/print`, { body: { columns: 48 }, token: training });
    expect(texts(rowsOf(gift)).slice(0, 5)).toEqual(band);

    for (const number of [sale.receipt_number, `ENT-${sale.receipt_number}`]) {
      expect([number, (await call(`/sales/receipt/${number}`, { token: training }))[0]]).toEqual([number, 200]);
      expect([number, (await call(`/sales/receipt/${number}`))[0]]).toEqual([number, 404]);
    }
    expect((await call(`/sales/${sale.id}/receipt/print`, { body: { columns: 48 } }))[0]).toBe(404);
  });
});

import Database from 'better-sqlite3';
import { randomUUID } from 'node:crypto';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { readChain } from '../journal/chain.ts';
import { startStandin, type RunningStandin, type JsonCall, type Json } from '../testing/fixture.ts';
import { issueStoredValue, type StoredValueIssue } from './stored-values.ts';

let standin: RunningStandin;
let now = new Date('2026-06-15T10:00:00Z');
beforeAll(async () => {
  standin = await startStandin({ now: () => now });
});
afterAll(() => standin.close());

function issue(fields: Partial<StoredValueIssue> = {}) {
  return issueStoredValue(standin.db, standin.signingKey, {
    establishmentId: standin.shop.establishmentId,
    kind: 'gift_card',
    amountCents: 5000,
    state: 'active',
    issuedAt: '2026-06-01T09:00:00.000Z',
    expiresOn: '2027-06-01',
    ...fields,
  });
}

const addArticle = (price = 3000) => standin.addArticle({ name: 'Sonnette', price_cents: price });

const openTill = () => standin.openTill();

const call = (path: string, { till, ...init }: JsonCall & { till?: { token: string } } = {}) => standin.call(path, { ...init, register: till?.token });

const codeOf = (reply: Json) => String(reply.message).split(':')[0];
const balanceOf = (id: string) => (standin.db.prepare('SELECT balance_cents FROM stored_values WHERE id = ?').get(id) as { balance_cents: number }).balance_cents;

function sale(article: string, payments: Json[], price = 3000) {
  return { lines: [{ product_id: article, product_name: 'x', quantity: 1, unit_ttc_cents: price, vat_rate: 20 }], payments, idempotency_key: randomUUID() };
}

describe('looking a code up', () => {
  test('finds a code typed loosely, masked, and refuses unknown codes as 404', async () => {
    const card = issue();
    const loose = `${card.code.slice(0, 3).toLowerCase()}${card.code.slice(3, 7).toLowerCase()} ${card.code.slice(7, 11)}-${card.code.slice(11)}`;
    const [status, found] = await call(`/stored-value/by-code/${encodeURIComponent(loose)}`);
    expect(status).toBe(200);
    expect(found).toMatchObject({ id: card.id, kind: 'gift_card', status: 'active', balance_cents: 5000, code: `CC-••••-••••-${card.code.slice(-4)}` });
    expect(JSON.stringify(found)).not.toContain(card.code.slice(3));
    const [missing] = await call('/stored-value/by-code/CC-ZZZZZZZZZZZZ');
    expect(missing).toBe(404);
  });

  test('slows a user trying codes one after another with 429', async () => {
    const user = standin.addUser('operator', { can_sell: true });
    const token = standin.token({ sub: user });
    const statuses: number[] = [];
    for (let attempt = 0; attempt < 21; attempt++) statuses.push((await call('/stored-value/by-code/CC-ZZZZZZZZZZZZ', { token }))[0]);
    expect(statuses.slice(0, 20).every((status) => status === 404)).toBe(true);
    expect(statuses[20]).toBe(429);
    now = new Date(now.getTime() + 61_000);
    expect((await call('/stored-value/by-code/CC-ZZZZZZZZZZZZ', { token }))[0]).toBe(404);
  });
});

describe('spending at the till', () => {
  test('debits the card in the sale and seals its id and last four in the entry', async () => {
    const till = await openTill();
    const card = issue();
    const [status, reply] = await call('/sales', { method: 'POST', till, body: sale(addArticle(), [{ method: 'gift_card', amount_cents: 2000, gift_card_code: card.code.toLowerCase() }, { method: 'cash', amount_cents: 1000 }]) });
    expect(status).toBe(201);
    expect(balanceOf(card.id)).toBe(3000);
    const entry = readChain(standin.db, standin.shop.establishmentId, till.id).find((candidate) => candidate.sale_id === reply.id)!;
    expect(JSON.parse(entry.payload).payments[0]).toEqual({ method: 'gift_card', amount_cents: 2000, stored_value_id: card.id, code_last4: card.code.slice(-4) });
  });

  test.each([
    ['no code', () => ({ method: 'gift_card', amount_cents: 3000 }), 'GIFT_CARD_CODE_REQUIRED'],
    ['an unknown code', () => ({ method: 'gift_card', amount_cents: 3000, gift_card_code: 'CC-ZZZZZZZZZZZZ' }), 'GIFT_CARD_NOT_FOUND'],
    ['a credit note given as a gift card', () => ({ method: 'gift_card', amount_cents: 3000, gift_card_code: issue({ kind: 'credit_note' }).code }), 'STORED_VALUE_KIND_MISMATCH'],
    ['a card not yet sold', () => ({ method: 'gift_card', amount_cents: 3000, gift_card_code: issue({ state: 'inactive' }).code }), 'GIFT_CARD_NOT_ACTIVE'],
    ['an expired card', () => ({ method: 'gift_card', amount_cents: 3000, gift_card_code: issue({ expiresOn: '2026-06-14' }).code }), 'GIFT_CARD_EXPIRED'],
    ['a card reserved to a customer', () => ({ method: 'gift_card', amount_cents: 3000, gift_card_code: issue({ customerId: 'someone' }).code }), 'GIFT_CARD_CUSTOMER_MISMATCH'],
    ['more than the balance over two lines', () => {
      const { code } = issue({ amountCents: 2000 });
      return [{ method: 'gift_card', amount_cents: 1500, gift_card_code: code }, { method: 'gift_card', amount_cents: 1500, gift_card_code: code }];
    }, 'GIFT_CARD_INSUFFICIENT_BALANCE'],
    ['more than a credit note holds', () => ({ method: 'credit_note', amount_cents: 3000, credit_note_code: issue({ kind: 'credit_note', amountCents: 1000 }).code }), 'CREDIT_NOTE_INSUFFICIENT_BALANCE'],
  ])('refuses %s and records nothing', async (_case, payments, code) => {
    const till = await openTill();
    const [status, reply] = await call('/sales', { method: 'POST', till, body: sale(addArticle(), [payments()].flat()) });
    expect([status >= 400, codeOf(reply)]).toEqual([true, code]);
    expect(standin.db.prepare('SELECT count(*) AS n FROM sales WHERE terminal_id = ?').get(till.id)).toEqual({ n: 0 });
  });

  test('two tills spending one card at once: one wins, the other is refused, the balance never below zero', async () => {
    const card = issue({ amountCents: 3000 });
    const [first, second] = [await openTill(), await openTill()];
    const article = addArticle();
    const replies = await Promise.all(
      [first, second].map((till) => call('/sales', { method: 'POST', till, body: sale(article, [{ method: 'gift_card', amount_cents: 3000, gift_card_code: card.code }]) })),
    );
    const statuses = replies.map(([status]) => status).sort();
    expect(statuses).toEqual([201, 409]);
    expect(['STORED_VALUE_BUSY', 'GIFT_CARD_INSUFFICIENT_BALANCE']).toContain(codeOf(replies.find(([status]) => status === 409)![1]));
    expect(balanceOf(card.id)).toBe(0);
    expect(() => standin.db.prepare('UPDATE stored_values SET balance_cents = -1 WHERE id = ?').run(card.id)).toThrow(/CHECK/);
  });

  test('a card another till holds is refused as busy, and the sale leaves nothing behind', async () => {
    const till = await openTill();
    const card = issue({ amountCents: 3000 });
    const body = () => sale(article, [{ method: 'gift_card', amount_cents: 3000, gift_card_code: card.code }]);
    const article = addArticle();
    // Another process on the same data folder, in the middle of its own write.
    const other = new Database(join(standin.settings.dataDir, 'standin.sqlite'));
    other.exec('BEGIN IMMEDIATE');
    // The service's wait for the lock, shortened so that the test does not sit through it.
    standin.db.pragma('busy_timeout = 50');
    try {
      const [status, reply] = await call('/sales', { method: 'POST', till, body: body() });
      expect([status, codeOf(reply)]).toEqual([409, 'STORED_VALUE_BUSY']);
    } finally {
      other.exec('ROLLBACK');
      other.close();
      standin.db.pragma('busy_timeout = 5000');
    }
    expect(balanceOf(card.id)).toBe(3000);
    expect(standin.db.prepare('SELECT count(*) AS n FROM sales WHERE terminal_id = ?').get(till.id)).toEqual({ n: 0 });
    // Once the other till is done, the same sale goes through.
    expect((await call('/sales', { method: 'POST', till, body: body() }))[0]).toBe(201);
  });
});

describe('managing cards', () => {
  test('e-mails a card through the outbox, its code kept masked there, and refuses a message above 500 characters', async () => {
    const card = issue();
    const [, preview] = await call(`/stored-value/${card.id}/email/preview`, { method: 'POST', body: { message: 'Joyeux anniversaire !' } });
    expect(String(preview.html)).toContain('Joyeux anniversaire !');
    expect(String(preview.html)).toContain(`CC-••••-••••-${card.code.slice(-4)}`);
    expect(codeOf((await call(`/stored-value/${card.id}/email`, { method: 'POST', body: { recipient: 'lea@exemple.fr', message: 'x'.repeat(501) } }))[1])).toBe('STORED_VALUE_CARD_EMAIL_MESSAGE_TOO_LONG');
    expect(codeOf((await call(`/stored-value/${card.id}/email`, { method: 'POST', body: { recipient: 'pas-une-adresse', message: '' } }))[1])).toBe('INVALID_EMAIL_FORMAT');
    const [status, sent] = await call(`/stored-value/${card.id}/email`, { method: 'POST', body: { recipient: 'lea@exemple.fr', message: 'Bonne fête' } });
    expect([status, sent.status]).toEqual([201, 'queued']);
    const stored = standin.db.prepare("SELECT body_html FROM email_sends WHERE document_kind = 'stored_value_card' AND document_id = ?").get(card.id) as { body_html: string };
    expect(stored.body_html).not.toContain(card.code.slice(3, 11));
  });

  test('lists with filters and a sort-bound cursor, sums, and exports', async () => {
    standin.db.prepare('DELETE FROM stored_value_movements').run();
    standin.db.prepare('DELETE FROM stored_values').run();
    const cards = [1000, 2000, 3000].map((amount, index) => issue({ amountCents: amount, issuedAt: `2026-06-0${index + 1}T09:00:00.000Z` }));
    issue({ kind: 'credit_note', amountCents: 700 });
    const [, first] = await call('/stored-value?kind=gift_card&sort=initial_amount_cents&limit=2');
    expect((first.items as Json[]).map((item) => item.id)).toEqual([cards[2]!.id, cards[1]!.id]);
    expect(first.next_cursor).toBe(`initial_amount_cents:desc:${cards[1]!.id}`);
    const [, second] = await call(`/stored-value?kind=gift_card&sort=initial_amount_cents&limit=2&cursor=${first.next_cursor}`);
    expect((second.items as Json[]).map((item) => item.id)).toEqual([cards[0]!.id]);
    expect(second.next_cursor).toBeNull();
    expect(codeOf((await call(`/stored-value?sort=balance_cents&cursor=${first.next_cursor}`))[1])).toBe('INVALID_CURSOR_SORT');
    expect(codeOf((await call('/stored-value?issued_from=2026-06-03&issued_to=2026-06-01'))[1])).toBe('INVALID_PERIOD');
    expect((await call('/stored-value/summary?kind=gift_card'))[1]).toMatchObject({ count: 3, active_count: 3, outstanding_cents: 6000 });
    const csv = await (await standin.request('/stored-value/export?kind=credit_note', { token: standin.token() })).text();
    expect(csv.split('\r\n')[1]).toMatch(/^credit_note;AV-••••-••••-\w{4};active;7,00;7,00;/);
  });

  test('reveals the code, extends within 60 months of issue, and lets only the owner cancel', async () => {
    const card = issue();
    expect((await call(`/stored-value/${card.id}/reveal`, { method: 'POST' }))[1]).toEqual({ code: card.code });
    const pdf = await standin.request('/stored-value/card-pdf', { method: 'POST', token: standin.token(), body: JSON.stringify({ code: card.code.toLowerCase() }) });
    expect([pdf.status, pdf.headers.get('content-type'), pdf.headers.get('content-disposition')]).toEqual([200, 'application/pdf', `attachment; filename="carte-cadeau-${card.code.slice(-4)}.pdf"`]);
    expect((await pdf.text()).startsWith('%PDF-')).toBe(true);
    const extend = (expires_on: string) => call(`/stored-value/${card.id}/extend`, { method: 'POST', body: { expires_on, reason: 'Geste commercial' } });
    expect(codeOf((await extend('2031-06-02'))[1])).toBe('STORED_VALUE_VALIDITY_TOO_LONG');
    expect(codeOf((await extend('2027-05-01'))[1])).toBe('INVALID_EXPIRY');
    expect((await extend('2031-06-01'))[1]).toMatchObject({ expires_at: '2031-06-01' });
    const operator = standin.token({ sub: standin.addUser('operator', { can_manage_stored_values: true }) });
    const cancel = (token?: string) => call(`/stored-value/${card.id}/cancel`, { method: 'POST', body: { reason: 'Perdu' }, ...(token ? { token } : {}) });
    expect(codeOf((await cancel(operator))[1])).toBe('STORED_VALUE_CANCEL_OWNER_ONLY');
    expect((await cancel())[1]).toMatchObject({ status: 'cancelled' });
  });
});

test('gift-card settings: the owner sets 1 to 60 months and the selling switch', async () => {
  const put = (body: unknown, token?: string) => call('/establishments/me/gift-cards', { method: 'PUT', body, ...(token ? { token } : {}) });
  expect((await call('/establishments/me/gift-cards'))[1]).toMatchObject({ gift_card_validity_months: 12, sells_gift_cards: true });
  for (const months of [0, 61, 1.5]) expect(codeOf((await put({ gift_card_validity_months: months, sells_gift_cards: true }))[1])).toBe('INVALID_GIFT_CARD_VALIDITY_MONTHS');
  const operator = standin.token({ sub: standin.addUser('operator', { can_manage_stored_values: true }) });
  expect((await put({ gift_card_validity_months: 24, sells_gift_cards: false }, operator))[0]).toBe(403);
  expect(await put({ gift_card_validity_months: 60, sells_gift_cards: false })).toMatchObject([200, { gift_card_validity_months: 60, sells_gift_cards: false }]);
});

describe('batches', () => {
  test('prints inactive cards, face and back in turn when asked, and refuses more than 500 cards', async () => {
    expect(codeOf((await call('/stored-value/batches', { method: 'POST', body: { label: 'Noël', quantity: 501 } }))[1])).toBe('INVALID_BATCH_QUANTITY');
    const [status, batch] = await call('/stored-value/batches', { method: 'POST', body: { label: 'Noël', quantity: 3, fixed_amount_cents: 2000 } });
    expect([status, batch]).toMatchObject([201, { label: 'Noël', quantity: 3, fixed_amount_cents: 2000 }]);
    const [, listed] = await call(`/stored-value?batch_id=${batch.id}`);
    expect((listed.items as Json[]).map((item) => [item.status, item.initial_amount_cents])).toEqual([['inactive', 2000], ['inactive', 2000], ['inactive', 2000]]);
    const pages = async (query: string) => {
      const reply = await standin.request(`/stored-value/batches/${batch.id}/pdf${query}`, { token: standin.token() });
      const text = await reply.text();
      expect(reply.headers.get('content-disposition')).toMatch(/^attachment; filename="cartes-cadeaux-\d{4}-\d{2}-\d{2}\.pdf"$/);
      // Each page's content in order: a face names the card, a back the shop's terms.
      return [...text.matchAll(/stream\n([\s\S]*?)\nendstream/g)].map(([, content]) => (/F\d+ 12 Tf 18 24 Td/.test(content!) ? 'face' : 'back'));
    };
    expect(await pages('?interleave=true')).toEqual(['face', 'back', 'face', 'back', 'face', 'back']);
    expect(await pages('')).toEqual(['face', 'face', 'face', 'back', 'back', 'back']);
  });
});

describe('the gift-card design', () => {
  const design = { name: 'Cycles Démo', color: '#1a2b3c', lines: ['Bon anniversaire'], verso: 'Valable en boutique.', show_logo: true };

  test.each([
    ['a name of 49 characters', { name: 'x'.repeat(49) }],
    ['a colour not in hexadecimal', { color: 'vert' }],
    ['four lines', { lines: ['a', 'b', 'c', 'd'] }],
    ['an empty line', { lines: [''] }],
    ['a back of eight lines', { verso: Array.from({ length: 8 }, () => 'l').join('\n') }],
    ['a back of 241 characters', { verso: 'x'.repeat(241) }],
  ])('refuses %s', async (_case, change) => {
    expect(codeOf((await call('/establishments/me/gift-card-design', { method: 'PUT', body: { ...design, ...change } }))[1])).toBe('INVALID_GIFT_CARD_DESIGN');
  });

  test('keeps the colour in upper case, and the owner alone changes it', async () => {
    expect((await call('/establishments/me/gift-card-design', { method: 'PUT', body: design }))[1]).toEqual({ ...design, color: '#1A2B3C', has_background: false });
    const operator = standin.token({ sub: standin.addUser('operator', { can_manage_stored_values: true }) });
    expect((await call('/establishments/me/gift-card-design', { method: 'PUT', body: design, token: operator }))[0]).toBe(403);
  });

  test('takes a PNG or JPEG background of at most 2 MB, judged by its content', async () => {
    const upload = (bytes: Buffer, type: string) => {
      const form = new FormData();
      form.append('file', new Blob([new Uint8Array(bytes)], { type }), 'fond.png');
      return fetch(`${standin.url}/establishments/me/gift-card-design/background`, { method: 'PUT', body: form, headers: { Authorization: `Bearer ${standin.token()}` } });
    };
    const png = Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), Buffer.alloc(64)]);
    expect((await upload(Buffer.from('%PDF-1.4\n'), 'image/png')).status).toBe(415);
    expect((await upload(Buffer.concat([png, Buffer.alloc(2 * 1024 * 1024)]), 'image/png')).status).toBe(413);
    expect(await (await upload(png, 'image/png')).json()).toMatchObject({ has_background: true });
    const stored = await standin.request('/establishments/me/gift-card-design/background', { token: standin.token() });
    expect([stored.status, stored.headers.get('content-type'), Buffer.from(await stored.arrayBuffer()).equals(png)]).toEqual([200, 'image/png', true]);
    expect((await call('/establishments/me/gift-card-design/background', { method: 'DELETE' }))[1]).toMatchObject({ has_background: false });
  });

  test('the card PDF and the batch sheet wear the design: its name, colour, lines, back and background', async () => {
    const look = { name: 'Cycles Demo', color: '#336699', lines: ['Bon anniversaire', 'De la part de tous'], verso: 'Valable 1 an.\nNon remboursable.', show_logo: false };
    expect((await call('/establishments/me/gift-card-design', { method: 'PUT', body: look }))[0]).toBe(200);
    expect((await uploadBackground(tinyPng, 'image/png')).status).toBe(200);
    const card = issue();
    const [, batch] = await call('/stored-value/batches', { method: 'POST', body: { label: 'Printemps', quantity: 1 } });
    const cardPdf = await pdfText(await standin.request('/stored-value/card-pdf', { method: 'POST', token: standin.token(), body: JSON.stringify({ code: card.code }) }));
    const batchPdf = await pdfText(await standin.request(`/stored-value/batches/${batch.id}/pdf`, { token: standin.token() }));
    for (const pdf of [cardPdf, batchPdf]) {
      expect(pdf.texts).toEqual(expect.arrayContaining(['Cycles Demo', 'Bon anniversaire', 'De la part de tous', 'Valable 1 an.', 'Non remboursable.']));
      // The colour down the card's edge, and the background drawn from the PNG's own pixels.
      expect(pdf.raw).toContain('0.2 0.4 0.6 rg 0 0 10 153.07 re f');
      expect(pdf.raw).toMatch(/\/Subtype \/Image \/Width 2 \/Height 1 \/ColorSpace \/DeviceRGB .*\/FlateDecode/);
    }
    expect(cardPdf.texts).toContain('Valable jusqu’au 01/06/2027'.replace('’', '\x92'));

    // A JPEG background goes into the PDF as it is, for the reader to decode.
    expect((await uploadBackground(tinyJpeg, 'image/jpeg')).status).toBe(200);
    const withJpeg = await pdfText(await standin.request('/stored-value/card-pdf', { method: 'POST', token: standin.token(), body: JSON.stringify({ code: card.code }) }));
    expect(withJpeg.raw).toMatch(/\/Subtype \/Image \/Width 32 \/Height 16 \/ColorSpace \/DeviceRGB .*\/DCTDecode/);
    expect(withJpeg.raw).toContain(tinyJpeg.toString('hex'));

    // A credit note is no gift: it keeps the shop's plain look.
    const note = await pdfText(await standin.request('/stored-value/card-pdf', { method: 'POST', token: standin.token(), body: JSON.stringify({ code: issue({ kind: 'credit_note' }).code }) }));
    expect(note.texts).not.toContain('Bon anniversaire');
    expect(note.raw).not.toContain('/Subtype /Image');
    await call('/establishments/me/gift-card-design/background', { method: 'DELETE' });
  });
});

/** A 2 × 1 PNG (one red, one blue pixel) and a JPEG's headers for a 32 × 16 colour frame. */
const pngChunk = (type: string, data: Buffer) => Buffer.concat([Buffer.from([0, 0, 0, data.length]), Buffer.from(type, 'latin1'), data, Buffer.alloc(4)]);
const tinyPng = Buffer.concat([
  Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
  pngChunk('IHDR', Buffer.from([0, 0, 0, 2, 0, 0, 0, 1, 8, 2, 0, 0, 0])),
  pngChunk('IDAT', deflateSync(Buffer.from([0, 255, 0, 0, 0, 0, 255]))),
  pngChunk('IEND', Buffer.alloc(0)),
]);
const tinyJpeg = Buffer.concat([
  Buffer.from([0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10]), Buffer.from('JFIF\0', 'latin1'), Buffer.alloc(9),
  Buffer.from([0xff, 0xc0, 0x00, 0x11, 0x08, 0x00, 0x10, 0x00, 0x20, 0x03]), Buffer.alloc(9), Buffer.from([0xff, 0xd9]),
]);

function uploadBackground(bytes: Buffer, type: string) {
  const form = new FormData();
  form.append('file', new Blob([new Uint8Array(bytes)], { type }), 'fond');
  return fetch(`${standin.url}/establishments/me/gift-card-design/background`, { method: 'PUT', body: form, headers: { Authorization: `Bearer ${standin.token()}` } });
}

/** A PDF's text runs as the reader shows them (octal escapes undone), and the file itself. */
async function pdfText(reply: Response): Promise<{ texts: string[]; raw: string }> {
  expect(reply.status).toBe(200);
  const raw = Buffer.from(await reply.arrayBuffer()).toString('latin1');
  const texts = [...raw.matchAll(/\(((?:\\.|[^\\)])*)\) Tj/g)].map(([, text]) => text!.replace(/\\([0-7]{3}|.)/g, (_, escaped: string) => (escaped.length === 3 ? String.fromCharCode(parseInt(escaped, 8)) : escaped)));
  return { texts, raw };
}

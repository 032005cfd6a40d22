import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { startReceiptShop, type ReceiptShop } from '../documents/receipts/receipt-shop.ts';
import { DEMO_OWNER_EMAIL, seedDemo } from '../seed.ts';
import { startStandin, type RunningStandin } from '../testing/fixture.ts';
import { DELIVERED_AFTER_MS, SENT_AFTER_MS } from './outbox.ts';

let shop: ReceiptShop;
let standin: RunningStandin;
let clock = Date.now();
let owner: string;
// Valid for the whole run, however far the test clock goes.
const lasting = (claims: Parameters<RunningStandin['token']>[0] = {}) => standin.token({ exp: Math.floor(clock / 1000) + 90 * 24 * 3600, ...claims });

beforeAll(async () => {
  shop = await startReceiptShop({ settings: { testRoutes: true }, now: () => new Date(clock) });
  standin = shop.standin;
  owner = lasting();
});
afterAll(() => standin.close());

type Answer = { status: number; body: Record<string, unknown> & { message?: string } };

async function call(method: string, path: string, body?: unknown, token = owner): Promise<Answer> {
  const response = await standin.request(path, { method, token, ...(body === undefined ? {} : { body: JSON.stringify(body) }) });
  const text = await response.text();
  return { status: response.status, body: text ? JSON.parse(text) : {} };
}

async function addCustomer(fields: Record<string, unknown>): Promise<string> {
  const created = await call('POST', '/customers', { customer_type: 'individual', ...fields });
  expect(created.status).toBe(201);
  return created.body.id as string;
}

// Each test gets its own Julie; an address belongs to one customer of a shop, so the earlier one goes.
const julie = () => {
  standin.db.prepare(`DELETE FROM records WHERE family = 'customers' AND lower(data ->> '$.email') = 'julie.bernard@example.com'`).run();
  return addCustomer({ first_name: 'Julie', last_name: 'Bernard', email: 'Julie.Bernard@example.com', locale: 'fr' });
};
const saleTo = async (customerId?: string) => (await shop.recordSale(owner, customerId)).id;
const emailReceipt = (saleId: string, body?: unknown, token = owner) => call('POST', `/sales/${saleId}/receipt/email`, body, token);
const sendsOf = async (saleId: string) => (await call('GET', `/sales/${saleId}/receipt/email`)).body as unknown as { id: string; status: string; recipient: string; error_code: number | null }[];
const stored = (sendId: string) => standin.db.prepare('SELECT subject, body_html FROM email_sends WHERE id = ?').get(sendId) as { subject: string; body_html: string };

describe('the send request', () => {
  test.each([
    ['a body that is no object', [], 'INVALID_WORKSHOP_MESSAGE'],
    ['a field the receipt does not take', { cc: 'x@y.fr' }, 'INVALID_WORKSHOP_MESSAGE'],
    ['an address without a domain', { recipient: 'julie@' }, 'INVALID_EMAIL_FORMAT'],
    ['an address without a dot', { recipient: 'a@b' }, 'INVALID_EMAIL_FORMAT'],
    ['an address that is no text', { recipient: 12 }, 'INVALID_EMAIL_FORMAT'],
    ['a subject alone', { subject: 'Votre ticket' }, 'INVALID_WORKSHOP_MESSAGE'],
    ['a message alone', { message: 'Merci' }, 'INVALID_WORKSHOP_MESSAGE'],
    ['a blank subject', { subject: '   ', message: 'Merci' }, 'INVALID_WORKSHOP_MESSAGE'],
    ['a subject over 200 characters', { subject: 's'.repeat(201), message: '' }, 'INVALID_WORKSHOP_MESSAGE'],
    ['a message over 4000 characters', { subject: 'Ticket', message: 'm'.repeat(4001) }, 'INVALID_WORKSHOP_MESSAGE'],
    ['a web address in the message', { subject: 'Ticket', message: 'Voir www.cycles.fr' }, 'WORKSHOP_PARAGRAPH_HAS_LINK'],
    ['an e-mail address in the subject', { subject: 'Écrivez à sav@cycles.fr', message: '' }, 'WORKSHOP_PARAGRAPH_HAS_LINK'],
    ['a bare domain in the message', { subject: 'Ticket', message: 'Retrouvez-nous sur cycles-demo.fr' }, 'WORKSHOP_PARAGRAPH_HAS_LINK'],
    ['a token naming no value', { subject: 'Ticket {number}', message: 'Bonjour {inconnu}' }, 'MESSAGE_UNKNOWN_VARIABLE'],
  ])('refuses %s', async (_, body, code) => {
    const sale = await saleTo(await julie());
    const answer = await emailReceipt(sale, body);
    expect([answer.status, answer.body.message?.split(':')[0]]).toEqual([400, code]);
    expect(await sendsOf(sale)).toEqual([]);
  });

  test('no body sends the drafted e-mail to the customer; a rewritten one is sent with its tokens replaced', async () => {
    const sale = await shop.recordSale(owner, await julie());
    const drafted = await emailReceipt(sale.id);
    expect(drafted).toMatchObject({ status: 201, body: { duplicate: false, recipient: 'Julie.Bernard@example.com' } });
    expect(stored(drafted.body.id as string).subject).toBe(`Votre ticket ${sale.receipt_number} — Vélos Martin`);

    const rewritten = await emailReceipt(sale.id, { recipient: ' julie@atelier.example ', subject: '  Ticket {number}  ', message: 'Bonjour {first_name},\n\nÀ bientôt !' });
    expect(rewritten).toMatchObject({ status: 201, body: { recipient: 'julie@atelier.example' } });
    const mail = stored(rewritten.body.id as string);
    expect(mail.subject).toBe(`Ticket ${sale.receipt_number}`);
    expect(mail.body_html).toContain('Bonjour Julie,</p><p style="margin:0 0 12px">À bientôt !');

    // A customer without a first name is greeted without a dangling comma or space.
    const anonymous = await shop.recordSale(owner, await addCustomer({ last_name: 'Roux', email: 'roux@example.com' }));
    const greeted = await emailReceipt(anonymous.id, { subject: 'Ticket', message: 'Bonjour {first_name},\n\nÀ bientôt !' });
    expect(stored(greeted.body.id as string).body_html).toContain('Bonjour,</p>');

    // An empty message means none: the e-mail carries the receipt alone.
    const bare = await emailReceipt(sale.id, { recipient: 'compta@atelier.example', subject: 'Ticket', message: '  ' });
    expect(stored(bare.body.id as string).body_html).not.toContain('Bonjour');
  });

  test('the recipient is the typed address, else the customer’s; a sale with neither is refused', async () => {
    const anonymous = await saleTo();
    expect((await emailReceipt(anonymous)).body.message).toBe('SALE_HAS_NO_CUSTOMER');
    expect((await emailReceipt(anonymous, { recipient: 'passant@example.com' })).status).toBe(201);
    const marc = await addCustomer({ first_name: 'Marc', phone: '06 12 34 56 78' });
    expect((await emailReceipt(await saleTo(marc))).body.message).toBe('CUSTOMER_HAS_NO_EMAIL');

    // An anonymised record names nobody; a request may neither set its status nor write into it.
    const gone = await julie();
    const sale = await saleTo(gone);
    expect((await call('PATCH', `/customers/${gone}`, { status: 'anonymized' })).body.message).toMatch(/^INVALID_CUSTOMER/);
    standin.db.prepare(`UPDATE records SET data = json_set(data, '$.status', 'anonymized') WHERE id = ?`).run(gone);
    expect((await call('PATCH', `/customers/${gone}`, { note: 'ancien client' })).body.message).toBe('CUSTOMER_ANONYMIZED');
    expect((await call('GET', `/customers/${gone}`)).body.status).toBe('anonymized');
    expect((await emailReceipt(sale)).body.message).toBe('SALE_HAS_NO_CUSTOMER');
  });
});

describe('the outbox', () => {
  test('a send to a mailbox it is already on its way to is a duplicate and queues nothing', async () => {
    const sale = await saleTo(await julie());
    const first = await emailReceipt(sale, { recipient: 'lea@example.com' });
    const again = await emailReceipt(sale, { recipient: 'LEA@example.com' });
    expect(again).toEqual({ status: 200, body: { id: first.body.id, duplicate: true, recipient: 'lea@example.com' } });
    expect((await emailReceipt(sale, { recipient: 'paul@example.com' })).body.duplicate).toBe(false);
    expect((await sendsOf(sale)).map((send) => send.recipient)).toEqual(['paul@example.com', 'lea@example.com']);

    // Once handed to the provider it is no longer on its way: asking again sends it again.
    clock += SENT_AFTER_MS;
    expect(await emailReceipt(sale, { recipient: 'lea@example.com' })).toMatchObject({ status: 201, body: { duplicate: false } });
  });

  test('a receipt reaches at most five mailboxes a day; those five may be sent again, and the next day others', async () => {
    const sale = await saleTo(await julie());
    const addresses = ['a', 'b', 'c', 'd', 'e'].map((name) => `${name}@example.com`);
    for (const recipient of addresses) expect((await emailReceipt(sale, { recipient })).status).toBe(201);
    const sixth = await emailReceipt(sale, { recipient: 'f@example.com' });
    expect([sixth.status, sixth.body.message]).toEqual([422, 'RECEIPT_RECIPIENT_LIMIT: 5']);
    clock += SENT_AFTER_MS;
    expect((await emailReceipt(sale, { recipient: 'A@example.com' })).status).toBe(201);
    // Another sale has its own five.
    expect((await emailReceipt(await saleTo(), { recipient: 'f@example.com' })).status).toBe(201);
    clock += 24 * 3600_000;
    expect((await emailReceipt(sale, { recipient: 'f@example.com' })).status).toBe(201);
  });

  test('a send moves on the clock: queued, then sent, then delivered', async () => {
    const sale = await saleTo(await julie());
    await emailReceipt(sale);
    const statuses: string[] = [];
    for (const step of [0, SENT_AFTER_MS - 1, 1, DELIVERED_AFTER_MS - SENT_AFTER_MS - 1, 1]) {
      clock += step;
      statuses.push((await sendsOf(sale))[0]!.status);
    }
    expect(statuses).toEqual(['queued', 'queued', 'sent', 'sent', 'delivered']);
  });

  test('the test route puts a send where a test wants it, and the clock leaves it there', async () => {
    const sale = await saleTo(await julie());
    const sends = await Promise.all(['r', 'b', 'f'].map(async (name) => (await emailReceipt(sale, { recipient: `${name}@example.com` })).body.id as string));
    const script = (id: string, body: unknown, token = owner) => call('POST', `/testing/outbox/${id}`, body, token);
    expect((await script(sends[0]!, { status: 'retrying' })).body).toMatchObject({ status: 'retrying', error_code: null });
    expect((await script(sends[1]!, { status: 'bounced' })).status).toBe(200);
    expect((await script(sends[2]!, { status: 'failed', error_code: 406 })).body).toMatchObject({ status: 'failed', error_code: 406 });
    clock += DELIVERED_AFTER_MS;
    expect((await sendsOf(sale)).map((send) => [send.recipient, send.status, send.error_code])).toEqual([
      ['f@example.com', 'failed', 406],
      ['b@example.com', 'bounced', null],
      ['r@example.com', 'retrying', null],
    ]);
    // A retrying send is still on its way.
    expect((await emailReceipt(sale, { recipient: 'r@example.com' })).body.duplicate).toBe(true);

    for (const body of [{ status: 'queued' }, { status: 'delivered', error_code: 300 }, { status: 'failed', error_code: 500 }]) {
      expect([body, (await script(sends[0]!, body)).status]).toEqual([body, 400]);
    }
    expect((await script(randomUUID(), { status: 'sent' })).body.message).toBe('SEND_NOT_FOUND');
  });
});

describe('the receipt draft', () => {
  test('names the values its message may use and previews the e-mail with every text escaped', async () => {
    standin.db.prepare("UPDATE establishments SET commercial_name = 'Vélos <script>alert(1)</script>' WHERE id = ?").run(standin.shop.establishmentId);
    const customer = await addCustomer({ first_name: 'Zoé <b>', email: 'zoe@example.com', locale: 'en' });
    const sale = await shop.recordSale(owner, customer);
    try {
      const draft = (await call('GET', `/sales/${sale.id}/receipt/email/draft`)).body;
      expect(draft).toMatchObject({ to: 'zoe@example.com', subject: 'Your receipt {number} — {shop}' });
      expect(draft.variables).toEqual([
        { key: 'first_name', token: '{first_name}', value: 'Zoé <b>' },
        { key: 'number', token: '{number}', value: sale.receipt_number },
        { key: 'amount', token: '{amount}', value: '€54.90' },
        { key: 'shop', token: '{shop}', value: 'Vélos <script>alert(1)</script>' },
      ]);
      const html = draft.preview_html as string;
      expect(html).not.toMatch(/<script|<b>/);
      expect(html).toContain('Vélos &lt;script&gt;alert(1)&lt;/script&gt;');
      expect(html).toContain(`Receipt ${sale.receipt_number}.pdf`);

      // The shop's own text, when switched on, in the customer's language or else its default one.
      expect((await call('PUT', '/customer-messages/receipt', { paragraphs: { fr: 'Merci {first_name} <img src=x onerror=alert(1)>' }, default_locale: 'fr' })).status).toBe(200);
      const written = (await call('GET', `/sales/${sale.id}/receipt/email/draft`)).body;
      expect(written.message).toBe('Merci {first_name} <img src=x onerror=alert(1)>');
      expect(written.preview_html).toContain('Merci Zoé &lt;b&gt; &lt;img src=x onerror=alert(1)&gt;');
      await call('PUT', '/customer-messages/receipt', { enabled: false });
      expect((await call('GET', `/sales/${sale.id}/receipt/email/draft`)).body.message).toMatch(/^Hello,/);
    } finally {
      standin.db.prepare("UPDATE establishments SET commercial_name = 'Vélos Martin' WHERE id = ?").run(standin.shop.establishmentId);
      await call('PUT', '/customer-messages/receipt', { enabled: true });
      await call('PUT', '/customer-messages/receipt', { paragraphs: {}, default_locale: 'fr' });
    }
  });

  test('of a sale without customer has no address', async () => {
    expect((await call('GET', `/sales/${await saleTo()}/receipt/email/draft`)).body.to).toBeNull();
  });
});

describe('the shop’s document texts', () => {
  test('start switched on with no text, and keep the texts normalised', async () => {
    const listed = (await call('GET', '/customer-messages')).body as unknown as { kind: string; enabled: boolean; paragraphs: object; default_paragraphs: Record<string, string> }[];
    expect(listed.map(({ kind, enabled, paragraphs }) => ({ kind, enabled, paragraphs }))).toEqual(
      ['quote', 'invoice', 'receipt'].map((kind) => ({ kind, enabled: true, paragraphs: {} })),
    );
    // What a receipt e-mail says while the shop wrote nothing: the list shows it.
    expect(listed.map((item) => Object.keys(item.default_paragraphs).length)).toEqual([0, 0, 8]);
    expect(listed[2]!.default_paragraphs.fr).toMatch(/^Bonjour,\n\nVous trouverez ci-joint votre ticket \{number\}/);
    const saved = await call('PUT', '/customer-messages/quote', { paragraphs: { pt: '  Olá  ', en: 'Hello', de: '   ' }, default_locale: 'en' });
    expect(saved.body).toMatchObject({ kind: 'quote', enabled: true, paragraphs: { en: 'Hello', pt: 'Olá' }, default_locale: 'en' });
    expect(Object.keys(saved.body.paragraphs as object)).toEqual(['en', 'pt']);
    expect((await call('PUT', '/customer-messages/quote', { enabled: false })).body).toMatchObject({ enabled: false, paragraphs: { en: 'Hello' } });
  });

  test.each([
    ['a text with a link', 'quote', { paragraphs: { fr: 'Voir www.cycles.fr' }, default_locale: 'fr' }, 'WORKSHOP_PARAGRAPH_HAS_LINK'],
    ['a text naming an unknown value', 'receipt', { paragraphs: { fr: 'Bonjour {inconnu}' }, default_locale: 'fr' }, 'MESSAGE_UNKNOWN_VARIABLE'],
    ['an unknown kind', 'workshop_ready', { enabled: true }, 'INVALID_WORKSHOP_MESSAGE'],
    ['an unknown language', 'quote', { paragraphs: { sv: 'Hej' }, default_locale: 'fr' }, 'INVALID_WORKSHOP_MESSAGE'],
    ['an unknown default language', 'quote', { paragraphs: {}, default_locale: 'sv' }, 'INVALID_WORKSHOP_MESSAGE'],
    ['the switch with the texts', 'quote', { enabled: true, paragraphs: {}, default_locale: 'fr' }, 'INVALID_WORKSHOP_MESSAGE'],
    ['texts without their default language', 'quote', { paragraphs: { fr: 'Bonjour' } }, 'INVALID_WORKSHOP_MESSAGE'],
    ['a switch that is no boolean', 'invoice', { enabled: 'yes' }, 'INVALID_WORKSHOP_MESSAGE'],
    ['a text over 4000 characters', 'invoice', { paragraphs: { fr: 'x'.repeat(4001) }, default_locale: 'fr' }, 'INVALID_WORKSHOP_MESSAGE'],
  ])('refuse %s', async (_, kind, body, code) => {
    const answer = await call('PUT', `/customer-messages/${kind}`, body);
    expect([answer.status, answer.body.message?.split(':')[0]]).toEqual([400, code]);
  });

  test('are written by the owner only', async () => {
    const operator = lasting({ sub: standin.addUser('operator', { can_email_documents: true }) });
    expect((await call('PUT', '/customer-messages/invoice', { enabled: false }, operator)).status).toBe(403);
    expect((await call('GET', '/customer-messages', undefined, operator)).status).toBe(200);
  });
});

describe('receipt delivery', () => {
  test('the shop’s default mode is read by all and set by the owner', async () => {
    expect((await call('GET', '/establishments/me/receipt-delivery')).body).toEqual({ receipt_delivery_default: null });
    expect((await call('PUT', '/establishments/me/receipt-delivery', { receipt_delivery_default: 'qr' })).body).toEqual({ receipt_delivery_default: 'qr' });
    const seller = lasting({ sub: standin.addUser('operator', { can_sell: true }) });
    expect((await call('GET', '/establishments/me/receipt-delivery', undefined, seller)).body).toEqual({ receipt_delivery_default: 'qr' });
    expect((await call('PUT', '/establishments/me/receipt-delivery', { receipt_delivery_default: 'print' }, seller)).status).toBe(403);
    expect((await call('PUT', '/establishments/me/receipt-delivery', { receipt_delivery_default: 'sms' })).status).toBe(400);
    // A training till applies the shop's own default.
    const entered = await call('POST', '/training/enter', { supervisor_user_id: standin.shop.ownerId }, seller);
    const training = entered.body.training_token as string;
    expect((await call('GET', '/establishments/me/receipt-delivery', undefined, training)).body).toEqual({ receipt_delivery_default: 'qr' });
    expect((await call('PUT', '/establishments/me/receipt-delivery', { receipt_delivery_default: null })).body).toEqual({ receipt_delivery_default: null });
  });

  test('the receipt link opens its PDF without signing in, each link its own, until thirty days have passed', async () => {
    const sale = await saleTo();
    const link = await call('POST', `/sales/${sale}/receipt/link`);
    const other = await call('POST', `/sales/${sale}/receipt/link`);
    expect(link.status).toBe(201);
    expect(other.body.url).not.toBe(link.body.url);
    const opened = await fetch(link.body.url as string);
    expect([opened.status, opened.headers.get('content-type'), Buffer.from(await opened.arrayBuffer()).subarray(0, 5).toString()]).toEqual([200, 'application/pdf', '%PDF-']);
    const start = clock;
    try {
      clock = start + 30 * 24 * 3600_000 - 1000;
      expect((await fetch(link.body.url as string)).status).toBe(200);
      clock = start + 30 * 24 * 3600_000;
      expect((await fetch(link.body.url as string)).status).toBe(410);
    } finally {
      clock = start;
    }
  });

  test('consent to offers is recorded for the customer’s own address only, whatever its case', async () => {
    const customer = await julie();
    const sale = await saleTo(customer);
    const consent = (email: unknown, saleId = sale) => call('POST', `/sales/${saleId}/receipt-consent`, { email });
    expect((await consent('julie@other.example')).body.message).toBe('CONSENT_EMAIL_MISMATCH');
    expect((await call('GET', `/customers/${customer}`)).body.email_consent).toBeUndefined();
    expect((await consent('JULIE.bernard@EXAMPLE.com')).body).toMatchObject({ customer_id: customer, email_consent: true });
    expect((await call('GET', `/customers/${customer}`)).body).toMatchObject({ email: 'Julie.Bernard@example.com', email_consent: true, email_consent_at: new Date(clock).toISOString() });

    // A record without an address takes the one the customer gave.
    const marc = await addCustomer({ first_name: 'Marc' });
    expect((await consent('marc@example.com', await saleTo(marc))).status).toBe(200);
    expect((await call('GET', `/customers/${marc}`)).body).toMatchObject({ email: 'marc@example.com', email_consent: true });

    expect((await consent('marc@example.com', await saleTo())).body.message).toBe('SALE_HAS_NO_CUSTOMER');
    expect((await consent('marc@')).body.message).toBe('INVALID_EMAIL_FORMAT');
  });
});

describe('product documents', () => {
  const productsOf = (saleId: string) =>
    (standin.db.prepare('SELECT product_id FROM sale_lines WHERE sale_id = ? ORDER BY position').all(saleId) as { product_id: string }[]).map((row) => row.product_id);

  test('are e-mailed as links, files by signed address; a sale whose articles have none is refused', async () => {
    const bare = await saleTo(await julie());
    const refused = await call('POST', `/sales/${bare}/product-documents/email`);
    expect([refused.status, refused.body.message]).toEqual([422, 'SALE_HAS_NO_PRODUCT_DOCUMENTS']);

    const sale = await saleTo(await julie());
    const [helmet, bar] = productsOf(sale);
    const form = new FormData();
    form.set('product_id', helmet!);
    form.set('kind', 'notice');
    form.set('file', new Blob([new Uint8Array(Buffer.from('%PDF-1.4 notice'))], { type: 'application/pdf' }), 'notice-casque.pdf');
    expect((await fetch(`${standin.url}/product-documents`, { method: 'POST', body: form, headers: { Authorization: `Bearer ${owner}` } })).status).toBe(201);
    expect((await call('POST', '/product-documents/link', { product_id: bar, kind: 'declaration_ce', url: 'https://maker.example/ce.pdf' })).status).toBe(201);
    const listed = (await call('GET', `/product-documents?product_ids=${[helmet, bar].sort().join(',')}`)).body as unknown as { source: string }[];
    expect(listed.map((document) => document.source).sort()).toEqual(['file', 'link']);

    expect((await call('POST', `/sales/${sale}/product-documents/email`, { subject: 'x', message: 'y' })).body.message).toMatch(/^INVALID_WORKSHOP_MESSAGE/);
    const sent = await call('POST', `/sales/${sale}/product-documents/email`);
    expect(sent).toMatchObject({ status: 201, body: { recipient: 'Julie.Bernard@example.com', duplicate: false } });
    const html = stored(sent.body.id as string).body_html;
    expect(html).toContain('<a href="https://maker.example/ce.pdf">Barre énergétique — https://maker.example/ce.pdf</a>');
    const fileLink = /<a href="(http:\/\/localhost:\d+\/files\/[^"]+)">Casque vélo adulte — notice-casque.pdf<\/a>/.exec(html)?.[1];
    expect(html.indexOf('Casque')).toBeLessThan(html.indexOf('Barre'));
    expect(Buffer.from(await (await fetch(fileLink!)).arrayBuffer()).toString()).toBe('%PDF-1.4 notice');
    expect((await call('GET', `/sales/${sale}/product-documents/email`)).body).toMatchObject([{ id: sent.body.id, status: 'queued' }]);
  });
});

describe('rights', () => {
  test('e-mails need their right, never run in training, and reach only the caller’s shop', async () => {
    const sale = await saleTo(await julie());
    const seller = lasting({ sub: standin.addUser('operator', { can_sell: true }) });
    for (const [method, path] of [
      ['POST', `/sales/${sale}/receipt/email`],
      ['GET', `/sales/${sale}/receipt/email`],
      ['GET', `/sales/${sale}/receipt/email/draft`],
      ['POST', `/sales/${sale}/product-documents/email`],
    ] as const) {
      expect([path, (await call(method, path, undefined, seller)).body.message]).toEqual([path, 'PERMISSION_DENIED: can_email_documents']);
    }

    const trainee = lasting({ sub: standin.addUser('operator', { can_sell: true, can_email_documents: true }) });
    const entered = await call('POST', '/training/enter', { supervisor_user_id: standin.shop.ownerId }, trainee);
    expect((await emailReceipt(sale, undefined, entered.body.training_token as string)).body.message).toBe('TRAINING_NO_EMAIL');

    const otherShop = randomUUID();
    standin.db.prepare("INSERT INTO establishments (id, company_id, name, currency, locale, legal_country_code, created_at) SELECT ?, company_id, 'Autre', 'EUR', 'fr', 'FR', created_at FROM establishments WHERE id = ?").run(otherShop, standin.shop.establishmentId);
    standin.db.prepare("INSERT INTO memberships (user_id, establishment_id, role, permissions) VALUES (?, ?, 'owner', '{}')").run(standin.shop.ownerId, otherShop);
    const elsewhere = lasting({ establishmentId: otherShop });
    for (const [method, path] of [
      ['POST', `/sales/${sale}/receipt/email`],
      ['GET', `/sales/${sale}/receipt/email/draft`],
      ['POST', `/sales/${sale}/receipt/link`],
      ['POST', `/sales/${sale}/receipt-consent`],
    ] as const) {
      const answer = await call(method, path, path.endsWith('consent') ? { email: 'julie.bernard@example.com' } : undefined, elsewhere);
      expect([path, answer.status, answer.body.message]).toEqual([path, 404, 'SALE_NOT_FOUND']);
    }
  });
});

describe('a service still producing its receipts, with no test routes', () => {
  let slow: ReceiptShop;
  beforeAll(async () => {
    slow = await startReceiptShop({ settings: { documentNotReadyRequests: 2 } });
  });
  afterAll(() => slow.standin.close());

  test('answers not ready to the first sends and links of a receipt, then takes them', async () => {
    const { id } = await slow.recordSale();
    const ask = async (path: string, body?: unknown) => {
      const response = await slow.standin.request(path, { method: 'POST', token: slow.standin.token(), ...(body ? { body: JSON.stringify(body) } : {}) });
      return [response.status, ((await response.json()) as { message?: string }).message ?? 'ok'];
    };
    const email = `/sales/${id}/receipt/email`;
    expect(await ask(email, { recipient: 'julie@example.com' })).toEqual([409, 'DOCUMENT_PDF_NOT_READY']);
    expect(await ask(email, { recipient: 'julie@example.com' })).toEqual([409, 'DOCUMENT_PDF_NOT_READY']);
    expect(await ask(email, { recipient: 'julie@example.com' })).toEqual([201, 'ok']);

    const { id: other } = await slow.recordSale();
    const link = `/sales/${other}/receipt/link`;
    expect([await ask(link), await ask(link), await ask(link)]).toEqual([[409, 'DOCUMENT_PDF_NOT_READY'], [409, 'DOCUMENT_PDF_NOT_READY'], [201, 'ok']]);
  });

  test('has no outbox route', async () => {
    const send = slow.standin.db.prepare('SELECT id FROM email_sends LIMIT 1').get() as { id: string };
    const scripted = await slow.standin.request(`/testing/outbox/${send.id}`, { method: 'POST', token: slow.standin.token(), body: JSON.stringify({ status: 'delivered' }) });
    expect(scripted.status).toBe(404);
  });
});

test('the demo shop has customers with and without an address', async () => {
  const demo = await startStandin();
  try {
    seedDemo(demo.db, { password: 'demo-password', pin: '1234' }, new Date());
    const { shop, owner: ownerId } = demo.db
      .prepare("SELECT e.id AS shop, u.id AS owner FROM establishments e JOIN memberships m ON m.establishment_id = e.id JOIN users u ON u.id = m.user_id WHERE e.name = 'Cycles Démo' AND u.email = ?")
      .get(DEMO_OWNER_EMAIL) as { shop: string; owner: string };
    const listed = await demo.request('/customers', { token: demo.token({ sub: ownerId, establishmentId: shop }) });
    const customers = ((await listed.json()) as { items: { email?: string }[] }).items;
    expect(customers.length).toBeGreaterThanOrEqual(2);
    expect(customers.some((customer) => customer.email)).toBe(true);
    expect(customers.some((customer) => !customer.email)).toBe(true);
  } finally {
    await demo.close();
  }
});

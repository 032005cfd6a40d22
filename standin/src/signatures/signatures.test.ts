import { createHash, randomUUID } from 'node:crypto';
import { deflateSync } from 'node:zlib';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { startReceiptShop, type ReceiptShop } from '../documents/receipts/receipt-shop.ts';
import type { RunningStandin } from '../testing/fixture.ts';

let shop: ReceiptShop;
let standin: RunningStandin;
let owner: string;
let operator: string;

beforeAll(async () => {
  // Each signed copy reads as still being produced once, as a service rendering it after the fact.
  shop = await startReceiptShop({ settings: { documentNotReadyRequests: 1 } });
  standin = shop.standin;
  owner = standin.token();
  const operatorId = standin.addUser('operator', { can_sell: true, can_email_documents: true });
  operator = standin.token({ sub: operatorId });
  await call('PUT', '/establishments/me/customer-signature', { customer_signature_enabled: true });
});
afterAll(() => standin.close());

type Answer = { status: number; body: any; code: string };

async function call(method: string, path: string, body?: unknown, token = owner): Promise<Answer> {
  const response = await standin.request(path, { method, token, ...(body === undefined ? {} : { body: JSON.stringify(body) }) });
  const text = await response.text();
  const parsed = text && response.headers.get('content-type')?.includes('json') ? JSON.parse(text) : text;
  return { status: response.status, body: parsed, code: String(parsed?.message ?? '').split(':')[0]! };
}

/** A real PNG of `width` × 1 white pixels, padded with a text chunk up to `atLeast` bytes. */
function png(width = 4, atLeast = 0): Buffer {
  const chunk = (type: string, data: Buffer) => {
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    return Buffer.concat([length, Buffer.from(type, 'latin1'), data, Buffer.alloc(4)]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(1, 4);
  header.set([8, 0, 0, 0, 0], 8);
  // One scanline: its filter byte (none), then the white pixels.
  const image = chunk('IDAT', deflateSync(Buffer.from([0, ...Buffer.alloc(width, 0xff)])));
  const parts = [Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header), image];
  const size = parts.reduce((sum, part) => sum + part.length, 0) + 12;
  if (atLeast > size) parts.push(chunk('tEXt', Buffer.alloc(atLeast - size - 12, 0x61)));
  return Buffer.concat([...parts, chunk('IEND', Buffer.alloc(0))]);
}

const preview = (saleId: string, kind = 'bike_handover', extra = '') => call('GET', `/signatures/preview?kind=${kind}&subject_id=${saleId}${extra}`);

async function signedBody(saleId: string, overrides: Record<string, unknown> = {}) {
  const { body } = await preview(saleId);
  return {
    id: randomUUID(),
    kind: 'bike_handover',
    subject_id: saleId,
    snapshot_hash: body.snapshot_hash,
    outcome: 'signed',
    method: 'drawn',
    channel: 'lan_display',
    signer_name: 'Julie Bernard',
    png_base64: png().toString('base64'),
    ...overrides,
  };
}

describe('the shop switch', () => {
  test('reads as stored; only an owner changes it', async () => {
    expect((await call('GET', '/establishments/me/customer-signature')).body).toEqual({ customer_signature_enabled: true });
    expect((await call('PUT', '/establishments/me/customer-signature', { customer_signature_enabled: false }, operator)).status).toBe(403);
    expect((await call('PUT', '/establishments/me/customer-signature', { customer_signature_enabled: 'yes' })).code).toBe('CUSTOMER_SIGNATURE_ENABLED_INVALID');
  });
});

describe('the document to sign', () => {
  test('is rebuilt from the sale: hash, no revision, summary, consent and the shop language', async () => {
    const sale = await shop.recordSale(owner);
    const { status, body } = await preview(sale.id);
    expect(status).toBe(200);
    expect(body).toMatchObject({ revision: null, customer_name: '', title: 'Remise de l’article', locale: 'fr', already_signed: false });
    expect(body.snapshot_hash).toMatch(/^[0-9a-f]{64}$/);
    expect(body.summary).toEqual([expect.stringContaining(sale.receipt_number), '1 × Casque vélo adulte', '2 × Barre énergétique']);
    expect(body.consent_text).not.toBe('');
  });

  test.each([
    ['a sale of no shop of the caller', () => randomUUID(), 'bike_handover', '', 404, 'SIGNATURE_SUBJECT_NOT_FOUND'],
    ['a kind this service keeps no subject of', () => randomUUID(), 'work_order_intake', '', 422, 'SIGNATURE_KIND_NOT_SUPPORTED'],
    ['an unknown kind', () => randomUUID(), 'receipt', '', 400, 'SIGNATURE_KIND_INVALID'],
  ])('refuses %s', async (_, subject, kind, extra, status, code) => {
    const answer = await preview(subject(), kind, extra);
    expect([answer.status, answer.code]).toEqual([status, code]);
  });

  test('a revision a sale does not have reads as a changed subject', async () => {
    const sale = await shop.recordSale(owner);
    expect((await preview(sale.id, 'bike_handover', '&revision=2')).code).toBe('SIGNATURE_SUBJECT_CHANGED');
  });
});

describe('recording', () => {
  test('answers a recorded id again, even once signatures are switched off; a second signature is refused', async () => {
    const sale = await shop.recordSale(owner);
    const body = await signedBody(sale.id);
    const first = await call('POST', '/signatures', body);
    expect(first.status).toBe(201);
    expect(first.body.evidence).toMatchObject({ id: body.id, outcome: 'signed', signer_name: 'Julie Bernard', channel: 'lan_display', pdf_status: 'pending', may_open: true });
    await call('PUT', '/establishments/me/customer-signature', { customer_signature_enabled: false });
    try {
      expect(await call('POST', '/signatures', body)).toEqual(first);
      expect((await call('POST', '/signatures', { ...body, id: randomUUID() })).code).toBe('SIGNATURE_DISABLED');
    } finally {
      await call('PUT', '/establishments/me/customer-signature', { customer_signature_enabled: true });
    }
    expect((await call('POST', '/signatures', { ...body, id: randomUUID() })).code).toBe('SIGNATURE_ALREADY_SIGNED');
    expect((await call('POST', '/signatures', { ...body, signer_name: 'Autre' })).code).toBe('IDEMPOTENCY_KEY_REUSED');
    expect((await preview(sale.id)).body.already_signed).toBe(true);
    expect((await call('GET', `/signatures?kind=bike_handover&subject_id=${sale.id}`)).body).toHaveLength(1);
  });

  test.each([
    ['a hash the service does not compute', { snapshot_hash: 'a'.repeat(64) }, 409, 'SIGNATURE_SUBJECT_CHANGED'],
    ['a revision the sale does not have', { revision: 1 }, 409, 'SIGNATURE_SUBJECT_CHANGED'],
    ['an image that is no PNG', { png_base64: Buffer.from('GIF89a not an image at all, truly not').toString('base64') }, 422, 'SIGNATURE_IMAGE_INVALID'],
    ['base64 with foreign characters', { png_base64: `${png().toString('base64').slice(0, -4)}@@@@` }, 422, 'SIGNATURE_IMAGE_INVALID'],
    ['a PNG one byte over 49,152', { png_base64: png(4, 49_153).toString('base64') }, 400, 'SIGNATURE_IMAGE_TOO_LARGE'],
    ['a blank signer', { signer_name: '  ' }, 400, 'SIGNATURE_SIGNER_INVALID'],
    ['a guardian over 200 characters', { guardian_name: 'g'.repeat(201) }, 400, 'SIGNATURE_SIGNER_INVALID'],
    ['an id that is no UUID', { id: 'capture-1' }, 400, 'SIGNATURE_ID_INVALID'],
  ])('refuses %s and records nothing', async (_, overrides, status, code) => {
    const sale = await shop.recordSale(owner);
    const answer = await call('POST', '/signatures', await signedBody(sale.id, overrides));
    expect([answer.status, answer.code]).toEqual([status, code]);
    expect((await call('GET', `/signatures?kind=bike_handover&subject_id=${sale.id}`)).body).toEqual([]);
  });

  test('a PNG of exactly 49,152 bytes is kept', async () => {
    const sale = await shop.recordSale(owner);
    const image = png(4, 49_152);
    expect(image.length).toBe(49_152);
    expect((await call('POST', '/signatures', await signedBody(sale.id, { png_base64: image.toString('base64') }))).status).toBe(201);
  });

  test('"without signature" leaves the document open to signing; "signed on paper" closes it', async () => {
    const sale = await shop.recordSale(owner);
    const { id: _, png_base64: __, method: ___, channel: ____, signer_name: _____, ...base } = await signedBody(sale.id);
    expect((await call('POST', '/signatures', { ...base, id: randomUUID(), outcome: 'without_signature' }, operator)).body.evidence).toMatchObject({
      outcome: 'without_signature',
      operator_name: 'Test operator',
      may_open: false,
    });
    expect((await call('POST', '/signatures', { ...base, id: randomUUID(), outcome: 'signed_on_paper', signer_name: 'Léo', guardian_name: 'Anne' })).status).toBe(201);
    expect((await call('POST', '/signatures', { ...base, id: randomUUID(), outcome: 'without_signature' })).code).toBe('SIGNATURE_ALREADY_SIGNED');
    const listed = (await call('GET', `/signatures?kind=bike_handover&subject_id=${sale.id}`)).body;
    expect(listed.map((row: { outcome: string; pdf_status: string }) => [row.outcome, row.pdf_status])).toEqual([
      ['signed_on_paper', 'not_applicable'],
      ['without_signature', 'not_applicable'],
    ]);
    expect(listed[0]).toMatchObject({ signer_name: 'Léo', guardian_name: 'Anne' });
  });
});

describe('the signed copy', () => {
  test('moves from pending to ready; an owner opens it as a PDF, an operator is refused', async () => {
    const sale = await shop.recordSale(owner);
    const { body } = await call('POST', '/signatures', await signedBody(sale.id));
    const id = body.evidence.id as string;
    const list = () => call('GET', `/signatures?kind=bike_handover&subject_id=${sale.id}`, undefined, operator);
    expect((await list()).body[0]).toMatchObject({ pdf_status: 'pending', may_open: false });
    expect((await list()).body[0]).toMatchObject({ pdf_status: 'ready', may_open: false });
    expect((await call('GET', `/signatures/${id}/pdf`, undefined, operator)).code).toBe('SIGNATURE_FORBIDDEN');
    const copy = await call('GET', `/signatures/${id}/pdf`);
    expect(copy.body.filename).toMatch(/\.pdf$/);
    const file = await fetch(copy.body.url);
    const pdf = await file.text();
    expect([file.status, pdf.slice(0, 5)]).toEqual([200, '%PDF-']);
    // The signature itself is drawn, 4 × 1 pixels as drawn, above its size and digest.
    expect(pdf.match(/\/Subtype \/Image \/Width (\d+) \/Height (\d+)/g)).toEqual(['/Subtype /Image /Width 4 /Height 1']);
    expect(pdf).toMatch(/ \/Im1 Do /);
    expect(pdf).toContain(createHash('sha256').update(png()).digest('hex'));
    expect((await call('GET', `/signatures/${randomUUID()}/pdf`)).code).toBe('SIGNATURE_NOT_FOUND');
  });

  test('is e-mailed to the customer through the outbox once; a sale without customer has nobody to send it to', async () => {
    const customer = await call('POST', '/customers', { customer_type: 'individual', first_name: 'Julie', last_name: 'Bernard', email: 'julie@example.com' });
    const sale = await shop.recordSale(owner, customer.body.id);
    expect((await preview(sale.id)).body.customer_name).toBe('Julie Bernard');
    const { body } = await call('POST', '/signatures', await signedBody(sale.id));
    const id = body.evidence.id as string;
    expect((await call('POST', `/signatures/${id}/email`)).code).toBe('SIGNATURE_PDF_NOT_READY');
    expect((await call('POST', `/signatures/${id}/email`)).body).toEqual({ recipient: 'julie@example.com', duplicate: false });
    expect((await call('POST', `/signatures/${id}/email`)).body).toEqual({ recipient: 'julie@example.com', duplicate: true });
    const sent = standin.db.prepare("SELECT recipient FROM email_sends WHERE document_kind = 'signed_copy' AND document_id = ?").all(id);
    expect(sent).toEqual([{ recipient: 'julie@example.com' }]);

    const anonymous = await shop.recordSale(owner);
    const alone = (await call('POST', '/signatures', await signedBody(anonymous.id))).body.evidence.id;
    await call('GET', `/signatures?kind=bike_handover&subject_id=${anonymous.id}`);
    expect((await call('POST', `/signatures/${alone}/email`)).code).toBe('SALE_HAS_NO_CUSTOMER');
  });
});

describe('the paper form', () => {
  test('a blank form of a paper kind is a PDF; other kinds have none', async () => {
    const sale = await shop.recordSale(owner);
    const form = await standin.request(`/signatures/paper?kind=equipment_handover&subject_id=${sale.id}&blank=true`, { token: owner });
    expect([form.status, form.headers.get('content-type'), (await form.text()).slice(0, 5)]).toEqual([200, 'application/pdf', '%PDF-']);
    expect((await call('GET', `/signatures/paper?kind=quote_acceptance&subject_id=${sale.id}&blank=true`)).code).toBe('SIGNATURE_PAPER_NOT_SUPPORTED');
    expect((await call('GET', `/signatures/paper?kind=bike_handover&subject_id=${randomUUID()}&blank=true`)).code).toBe('SIGNATURE_SUBJECT_NOT_FOUND');
  });
});

import { randomUUID } from 'node:crypto';
import { inflateRawSync } from 'node:zlib';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { startStandin, type RunningStandin } from '../testing/fixture.ts';
import { ACCOUNTANT_FILE_LIMITS, STAGED_LIFETIME_MS } from './staging.ts';
import { crc32 } from '../archive/zip.ts';
import { ARCHIVE_MAKING_MS } from '../archive/exports.ts';

let standin: RunningStandin;
let owner: string;
let clock = Date.now();

beforeAll(async () => {
  standin = await startStandin({ settings: { testRoutes: true }, now: () => new Date(clock) });
  owner = standin.token({ exp: Math.floor(clock / 1000) + 30 * 24 * 3600 });
});
afterAll(() => standin.close());

type Answer = { status: number; body: Record<string, unknown> & { message?: string } };

async function call(method: string, path: string, body?: unknown, token = owner): Promise<Answer> {
  const response = await standin.request(path, { method, token, ...(body === undefined ? {} : { body: JSON.stringify(body) }) });
  const text = await response.text();
  return { status: response.status, body: text ? JSON.parse(text) : {} };
}

const saveEmails = (emails: unknown, token = owner) => call('PUT', '/establishments/me/accountant', { emails }, token);

async function stage(name: string, bytes: Buffer, token = owner): Promise<Answer> {
  const form = new FormData();
  form.append('file', new Blob([bytes]), name);
  const response = await fetch(`${standin.url}/accountant-sends/stage`, { method: 'POST', body: form, headers: { Authorization: `Bearer ${token}` } });
  return { status: response.status, body: (await response.json()) as Answer['body'] };
}

const stagedId = async () => (await stage('ventes.csv', Buffer.from('journal;date\r\nVE;2026-12-01\r\n'))).body.id as string;
const outboxOf = (id: string) =>
  standin.db.prepare("SELECT recipient, subject, body_html FROM email_sends WHERE document_kind = 'accountant_send' AND document_id = ? ORDER BY recipient").all(id) as {
    recipient: string;
    subject: string;
    body_html: string;
  }[];

describe('the accountant settings', () => {
  test.each([
    ['four addresses', ['a@cabinet.fr', 'b@cabinet.fr', 'c@cabinet.fr', 'd@cabinet.fr'], 'TOO_MANY_ACCOUNTANT_EMAILS'],
    ['an address without a domain', ['compta@'], 'INVALID_EMAIL_FORMAT'],
    ['a list that is no list', 'compta@cabinet.fr', 'INVALID_ACCOUNTANT_EMAILS'],
    ['an entry that is no text', [12], 'INVALID_ACCOUNTANT_EMAILS'],
  ])('refuses %s', async (_, emails, code) => {
    const answer = await saveEmails(emails);
    expect([answer.status, answer.body.message]).toEqual([400, code]);
  });

  test('keeps the addresses trimmed, without blanks or case duplicates, and a software among the formats', async () => {
    const saved = await saveEmails([' Compta@Cabinet.fr ', '', 'compta@cabinet.fr', 'paie@cabinet.fr']);
    expect(saved.body.addresses).toEqual([
      { address: 'Compta@Cabinet.fr', undeliverable: false },
      { address: 'paie@cabinet.fr', undeliverable: false },
    ]);
    expect((await call('PUT', '/establishments/me/accountant', { software: 'fec' })).body).toMatchObject({ software: 'fec', addresses: saved.body.addresses });
    expect((await call('PUT', '/establishments/me/accountant', { software: 'tableur' })).body.message).toBe('INVALID_ACCOUNTANT_SOFTWARE');
    expect((await call('PUT', '/establishments/me/accountant', { software: null })).body.software).toBeNull();
  });

  test('an address marked undeliverable stays so until the list is sent again', async () => {
    await saveEmails(['compta@cabinet.fr', 'paie@cabinet.fr']);
    const marked = await call('POST', '/testing/accountant/undeliverable', { address: 'COMPTA@cabinet.fr' });
    expect(marked.body.addresses).toEqual([
      { address: 'compta@cabinet.fr', undeliverable: true },
      { address: 'paie@cabinet.fr', undeliverable: false },
    ]);
    const resent = await saveEmails(['compta@cabinet.fr', 'paie@cabinet.fr']);
    expect((resent.body.addresses as { undeliverable: boolean }[]).map((address) => address.undeliverable)).toEqual([false, false]);
  });

  test('users who may e-mail documents read them; only the owner changes them', async () => {
    const mailer = standin.token({ sub: standin.addUser('operator', { can_email_documents: true }) });
    const seller = standin.token({ sub: standin.addUser('operator', { can_sell: true }) });
    expect((await call('GET', '/establishments/me/accountant', undefined, mailer)).status).toBe(200);
    expect((await call('GET', '/establishments/me/accountant', undefined, seller)).status).toBe(403);
    expect((await saveEmails(['x@cabinet.fr'], mailer)).status).toBe(403);
    expect((await stage('a.csv', Buffer.from('x'), seller)).status).toBe(403);
  });
});

describe('staging a file', () => {
  test('a small file goes as it is, a larger one zipped, a large one as a link, a huge one not at all', async () => {
    const small = await stage('ventes.csv', Buffer.from('a;b\r\n'));
    expect(small.body).toMatchObject({ file_name: 'ventes.csv', file_size: 5, delivery: 'attachment', compressed: false, link_expires_at: null });

    const text = Buffer.from('VE;2026-12-01;411000;Client;12,50\r\n'.repeat(Math.ceil((ACCOUNTANT_FILE_LIMITS.zipAboveBytes + 1) / 34)));
    const zipped = await stage('export-comptable.csv', text);
    expect(zipped.body).toMatchObject({ file_name: 'export-comptable.zip', delivery: 'attachment', compressed: true, link_expires_at: null });
    const { content } = standin.db.prepare('SELECT content FROM accountant_staged_files WHERE id = ?').get(zipped.body.id) as { content: Buffer };
    expect(zipped.body.file_size).toBe(content.length);
    // The one entry, named after the file, inflates back to it.
    const nameLength = content.readUInt16LE(26);
    expect(content.subarray(30, 30 + nameLength).toString()).toBe('export-comptable.csv');
    const unpacked = inflateRawSync(content.subarray(30 + nameLength, 30 + nameLength + content.readUInt32LE(18)));
    expect(unpacked.equals(text)).toBe(true);
    expect(content.readUInt32LE(14)).toBe(crc32(text));

    const linked = await stage('archive.bin', Buffer.alloc(ACCOUNTANT_FILE_LIMITS.linkAboveBytes + 1, 7));
    expect(linked.body).toMatchObject({ delivery: 'link', compressed: false });
    expect(Date.parse(linked.body.link_expires_at as string)).toBeGreaterThan(Date.now());

    const huge = await stage('archive.bin', Buffer.alloc(ACCOUNTANT_FILE_LIMITS.maxBytes + 1));
    expect([huge.status, huge.body.message]).toEqual([413, 'ACCOUNTANT_FILE_TOO_LARGE']);
  });

  test.each([
    ['an unknown source', { source: 'payslips', source_id: randomUUID() }, 400, 'INVALID_ACCOUNTANT_SOURCE'],
    ['an id that is no uuid', { source: 'invoices', source_id: '42' }, 400, 'INVALID_ACCOUNTANT_SOURCE'],
    ['a record the shop does not have', { source: 'invoices', source_id: randomUUID() }, 404, 'ACCOUNTANT_SOURCE_NOT_FOUND'],
  ])('a stored source refuses %s', async (_, body, status, code) => {
    const answer = await call('POST', '/accountant-sends/stage-stored', body);
    expect([answer.status, answer.body.message?.split(':')[0]]).toEqual([status, code]);
  });
});

describe('staging a stored document', () => {
  test("asks for the right that hands the document out: an archive needs the journal export right", async () => {
    const made = await call('POST', '/archive/export', { period_start: '2026-01-01', period_end: '2026-01-31' });
    clock += ARCHIVE_MAKING_MS;
    try {
      const body = { source: 'archive', source_id: made.body.id };
      const mailer = standin.token({ sub: standin.addUser('operator', { can_email_documents: true }) });
      const refused = await call('POST', '/accountant-sends/stage-stored', body, mailer);
      expect([refused.status, refused.body.message]).toEqual([403, 'PERMISSION_DENIED: can_export_journal']);
      const exporter = standin.token({ sub: standin.addUser('operator', { can_email_documents: true, can_export_journal: true }) });
      expect(await call('POST', '/accountant-sends/stage-stored', body, exporter)).toMatchObject({ status: 201, body: { file_name: 'archive-2026-01-01-2026-01-31.zip' } });
    } finally {
      clock -= ARCHIVE_MAKING_MS;
    }
  });
});

describe('sending a staged file', () => {
  test('goes once to every deliverable address through the outbox, the note escaped', async () => {
    await saveEmails(['compta@cabinet.fr', 'paie@cabinet.fr', 'bilan@cabinet.fr']);
    await call('POST', '/testing/accountant/undeliverable', { address: 'paie@cabinet.fr' });
    const id = await stagedId();
    const note = '  Voici <b>décembre</b> & la suite  ';

    const preview = await call('POST', `/accountant-sends/${id}/preview`, { message: note });
    expect(preview.body.subject).toBe('Boutique test — ventes.csv');
    expect(preview.body.html).toContain('Voici &lt;b&gt;décembre&lt;/b&gt; &amp; la suite');
    expect(outboxOf(id)).toEqual([]);

    const sent = await call('POST', `/accountant-sends/${id}/send`, { message: note });
    expect(sent.body).toEqual({ sent_to: ['compta@cabinet.fr', 'bilan@cabinet.fr'] });
    const mails = outboxOf(id);
    expect(mails.map((mail) => mail.recipient)).toEqual(['bilan@cabinet.fr', 'compta@cabinet.fr']);
    expect(mails[0]!.body_html).toContain('Voici &lt;b&gt;décembre&lt;/b&gt;');
    expect(mails[0]!.body_html).toContain('ventes.csv');

    const again = await call('POST', `/accountant-sends/${id}/send`);
    expect([again.status, again.body.message]).toEqual([410, 'ACCOUNTANT_FILE_EXPIRED']);
  });

  test('a large file reaches the accountant as a signed link', async () => {
    await saveEmails(['compta@cabinet.fr']);
    const { id } = (await stage('archive.bin', Buffer.alloc(ACCOUNTANT_FILE_LIMITS.linkAboveBytes + 1, 7))).body as { id: string };
    expect((await call('POST', `/accountant-sends/${id}/send`)).status).toBe(200);
    expect(outboxOf(id)[0]!.body_html).toMatch(/<a href="http:\/\/localhost:\d+\//);
  });

  test('a file left unsent expires, and is dropped at the next staging', async () => {
    await saveEmails(['compta@cabinet.fr']);
    const id = await stagedId();
    clock += STAGED_LIFETIME_MS;
    try {
      expect((await call('POST', `/accountant-sends/${id}/send`)).body.message).toBe('ACCOUNTANT_FILE_EXPIRED');
      await stagedId();
      expect((await call('POST', `/accountant-sends/${id}/send`)).body.message).toBe('ACCOUNTANT_FILE_NOT_FOUND');
    } finally {
      clock -= STAGED_LIFETIME_MS;
    }
  });

  test('a note of 1000 characters goes; one more is refused', async () => {
    await saveEmails(['compta@cabinet.fr']);
    const tooLong = await call('POST', `/accountant-sends/${await stagedId()}/send`, { message: 'n'.repeat(1001) });
    expect([tooLong.status, tooLong.body.message]).toEqual([400, 'ACCOUNTANT_MESSAGE_TOO_LONG']);
    // Trimmed first: the blanks around a full note do not count.
    expect((await call('POST', `/accountant-sends/${await stagedId()}/send`, { message: ` ${'n'.repeat(1000)} ` })).status).toBe(200);
  });

  test('is refused without a deliverable address, in training, and for another shop', async () => {
    await saveEmails(['compta@cabinet.fr']);
    await call('POST', '/testing/accountant/undeliverable', { address: 'compta@cabinet.fr' });
    const id = await stagedId();
    expect((await call('POST', `/accountant-sends/${id}/send`)).body.message).toBe('ACCOUNTANT_NO_DELIVERABLE_ADDRESS');
    await saveEmails([]);
    expect((await call('POST', `/accountant-sends/${id}/send`)).body.message).toBe('ACCOUNTANT_NO_DELIVERABLE_ADDRESS');

    const trainee = standin.token({ sub: standin.addUser('operator', { can_sell: true, can_email_documents: true }) });
    const entered = await call('POST', '/training/enter', { supervisor_user_id: standin.shop.ownerId }, trainee);
    expect((await call('POST', `/accountant-sends/${id}/send`, undefined, entered.body.training_token as string)).body.message).toBe('TRAINING_NO_EMAIL');

    const otherShop = standin.addOwnedShop();
    const elsewhere = standin.token({ establishmentId: otherShop });
    expect((await call('POST', `/accountant-sends/${id}/preview`, {}, elsewhere)).status).toBe(404);
    expect((await call('POST', `/accountant-sends/${id}/send`, {}, elsewhere)).status).toBe(404);
  });
});

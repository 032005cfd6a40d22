import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../services/api-base.ts', () => ({ apiBase: 'http://127.0.0.1:9' }));
const { translations } = await import('../i18n');
const { createDocumentEmailSender } = await import('./document-email-sender.ts');
const { emailMuteList } = await import('./mute-list.ts');
const { currentToasts, dismissToast } = await import('../components/toast/toast-store.ts');
type EmailSendState = import('./document-email-sender.ts').EmailSendState;

const t = (key: string, values?: Record<string, unknown>) => translations.i18n.t(key, values) as string;
const RECEIPT = { kind: 'receipt', id: 'sale-1' } as const;
const SENDS = 'GET /sales/sale-1/receipt/email';
const SEND = 'POST /sales/sale-1/receipt/email';

interface Answer {
  status: number;
  body?: unknown;
}
/** The remote service as the sender meets it: answers by method and path, counting each call. */
function service(answer: (call: string, index: number, body: string | undefined) => Answer) {
  const calls: { call: string; body: string | undefined }[] = [];
  vi.stubGlobal('fetch', async (url: string, init?: RequestInit) => {
    const call = `${init?.method ?? 'GET'} ${new URL(url).pathname}`;
    const body = init?.body as string | undefined;
    calls.push({ call, body });
    const planned = answer(call, calls.filter((c) => c.call === call).length, body);
    return new Response(planned.body === undefined ? null : JSON.stringify(planned.body), { status: planned.status });
  });
  return { count: (call: string) => calls.filter((c) => c.call === call).length, calls };
}

const notReady = { status: 409, body: { message: 'DOCUMENT_PDF_NOT_READY' } };
const accepted = { status: 201, body: { id: 'send-1', duplicate: false, recipient: 'ana@exemple.fr' } };
const record = (status: string, error_code: number | null = null) => ({
  status: 200,
  body: [{ id: 'send-1', status, recipient: 'ana@exemple.fr', error_code, created_at: '2026-12-21T10:00:00Z' }],
});

function track() {
  const states: EmailSendState[] = [];
  const sender = createDocumentEmailSender(RECEIPT, t, (state) => states.push(state));
  return { sender, states, last: () => states.at(-1) };
}
const toastTexts = () => currentToasts().map((toast) => `${toast.tone}: ${toast.message}`);

beforeEach(() => {
  vi.useFakeTimers();
  for (const toast of currentToasts()) dismissToast(toast.id);
  emailMuteList.unmute(RECEIPT);
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('the document e-mail sender', () => {
  it('keeps sending through two not-ready refusals, then follows the accepted send to its delivery', async () => {
    const calls = service((call, n) => (call === SEND ? (n <= 2 ? notReady : accepted) : call === SENDS ? record(n < 2 ? 'queued' : 'delivered') : { status: 404 }));
    const { sender, states, last } = track();
    sender.send('ana@exemple.fr');
    await vi.advanceTimersByTimeAsync(2999);
    expect(calls.count(SEND)).toBe(2);
    expect(states).toEqual([{ kind: 'sending' }]);
    await vi.advanceTimersByTimeAsync(1);
    expect(calls.count(SEND)).toBe(3);
    expect(last()).toEqual({ kind: 'queued', retrying: false });
    expect(emailMuteList.isMuted('receipt', 'sale-1')).toBe(true);
    expect(calls.calls.filter((c) => c.call === SEND).map((c) => JSON.parse(c.body!))).toEqual(Array(3).fill({ recipient: 'ana@exemple.fr' }));

    await vi.advanceTimersByTimeAsync(1499);
    expect(calls.count(SENDS)).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(calls.count(SENDS)).toBe(1);
    await vi.advanceTimersByTimeAsync(1500);
    expect(last()).toEqual({ kind: 'sent', recipient: 'ana@exemple.fr', duplicate: false });
    expect(emailMuteList.isMuted('receipt', 'sale-1')).toBe(false);
    expect(toastTexts()).toEqual(['positive: Envoyé à ana@exemple.fr']);
    await vi.advanceTimersByTimeAsync(30_000);
    expect(calls.count(SENDS)).toBe(2);
  });

  it('gives up on a PDF still not ready 21 s after the first try, after fourteen waits', async () => {
    const calls = service(() => notReady);
    const { sender, last } = track();
    sender.send();
    await vi.advanceTimersByTimeAsync(20_999);
    expect(last()).toEqual({ kind: 'sending' });
    await vi.advanceTimersByTimeAsync(1);
    expect(calls.count(SEND)).toBe(15);
    expect(calls.calls.every((c) => c.body === undefined)).toBe(true);
    expect(last()).toEqual({ kind: 'error', message: 'Le PDF est encore en préparation. Réessayez dans un instant.' });
    expect(toastTexts()).toEqual(['error: Le PDF est encore en préparation. Réessayez dans un instant.']);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(calls.count(SEND)).toBe(15);
  });

  it('takes a duplicate reply as sent at once and reads no send list', async () => {
    const calls = service(() => ({ status: 200, body: { id: 'send-0', duplicate: true, recipient: 'ana@exemple.fr' } }));
    const { sender, last } = track();
    sender.send('ana@exemple.fr');
    await vi.advanceTimersByTimeAsync(0);
    expect(last()).toEqual({ kind: 'sent', recipient: 'ana@exemple.fr', duplicate: true });
    expect(toastTexts()).toEqual(['positive: Envoi déjà en cours vers ana@exemple.fr']);
    await vi.advanceTimersByTimeAsync(25_000);
    expect(calls.count(SENDS)).toBe(0);
  });

  it('stops reading a send still queued when the 20 s window closes; the document stays muted until 21.5 s', async () => {
    const calls = service((call) => (call === SEND ? accepted : record('processing')));
    const { sender, last } = track();
    sender.send();
    await vi.advanceTimersByTimeAsync(0);
    await vi.advanceTimersByTimeAsync(20_000);
    expect(calls.count(SENDS)).toBe(13);
    expect(last()).toEqual({ kind: 'queued', retrying: false });
    await vi.advanceTimersByTimeAsync(1499);
    expect(emailMuteList.isMuted('receipt', 'sale-1')).toBe(true);
    await vi.advanceTimersByTimeAsync(1);
    expect(emailMuteList.isMuted('receipt', 'sale-1')).toBe(false);
    await vi.advanceTimersByTimeAsync(20_000);
    expect(calls.count(SENDS)).toBe(13);
    expect(currentToasts()).toEqual([]);
  });

  it('mutes a bounced send for a minute and says which address did not take it', async () => {
    service((call) => (call === SEND ? accepted : record('bounced')));
    const { sender, last } = track();
    sender.send();
    await vi.advanceTimersByTimeAsync(1500);
    expect(last()).toEqual({ kind: 'error', message: 'Message non remis à ana@exemple.fr. Vérifiez l’adresse.' });
    await vi.advanceTimersByTimeAsync(59_999);
    expect(emailMuteList.isMuted('receipt', 'sale-1')).toBe(true);
    await vi.advanceTimersByTimeAsync(1);
    expect(emailMuteList.isMuted('receipt', 'sale-1')).toBe(false);
  });

  it.each([
    ['failed', 406, { kind: 'error', message: 'Adresse bloquée par le fournisseur (rebond ou plainte). Corrigez l’adresse du client.' }],
    ['failed', 300, { kind: 'error', message: 'Adresse e-mail invalide.' }],
    ['failed', 500, { kind: 'error', message: 'L’envoi a échoué.' }],
    ['failed', null, { kind: 'error', message: 'L’envoi a échoué.' }],
    ['sent', null, { kind: 'sent', recipient: 'ana@exemple.fr', duplicate: false }],
    ['retrying', null, { kind: 'queued', retrying: true }],
  ])('a send read as %s (%s) ends in %j', async (status, code, expected) => {
    service((call) => (call === SEND ? accepted : record(status, code)));
    const { sender, last } = track();
    sender.send();
    await vi.advanceTimersByTimeAsync(1500);
    expect(last()).toEqual(expected);
  });

  it('goes on reading after a failed read of the send list', async () => {
    const calls = service((call, n) => (call === SEND ? accepted : n === 1 ? { status: 503 } : record('delivered')));
    const { sender, last } = track();
    sender.send();
    await vi.advanceTimersByTimeAsync(1500);
    expect(last()).toEqual({ kind: 'queued', retrying: false });
    await vi.advanceTimersByTimeAsync(1500);
    expect(calls.count(SENDS)).toBe(2);
    expect(last()?.kind).toBe('sent');
  });

  it('ignores the same recipient while queued or sent, but sends another address at once', async () => {
    const calls = service((call) => (call === SEND ? accepted : record('delivered')));
    const { sender } = track();
    sender.send('ana@exemple.fr');
    sender.send('ana@exemple.fr');
    await vi.advanceTimersByTimeAsync(0);
    expect(calls.count(SEND)).toBe(1);
    sender.send('ANA@exemple.fr');
    await vi.advanceTimersByTimeAsync(1500);
    sender.send('ana@exemple.fr');
    await vi.advanceTimersByTimeAsync(0);
    expect(calls.count(SEND)).toBe(1);
    sender.send('paul@exemple.fr');
    await vi.advanceTimersByTimeAsync(0);
    expect(calls.count(SEND)).toBe(2);
  });

  it('lets the notifications speak again when its place goes away while it follows a send', async () => {
    service((call) => (call === SEND ? accepted : record('processing')));
    const { sender } = track();
    sender.send();
    await vi.advanceTimersByTimeAsync(3000);
    expect(emailMuteList.isMuted('receipt', 'sale-1')).toBe(true);
    sender.dispose();
    expect(emailMuteList.isMuted('receipt', 'sale-1')).toBe(false);
  });

  it('hands a refused submission back to the sheet, with no state nor toast, and lets the same address be tried again', async () => {
    const calls = service((_, n) => (n === 1 ? { status: 422, body: { message: 'RECEIPT_RECIPIENT_LIMIT' } } : accepted));
    const { sender, last } = track();
    await expect(sender.submit('ana@exemple.fr', 'Votre ticket', 'Merci')).resolves.toBe('Ce ticket a déjà été envoyé à 5 adresses aujourd’hui.');
    expect(last()).toEqual({ kind: 'idle' });
    expect(currentToasts()).toEqual([]);
    await expect(sender.submit('ana@exemple.fr')).resolves.toBeUndefined();
    expect(last()).toEqual({ kind: 'queued', retrying: false });
    expect(calls.calls.map((c) => c.body && JSON.parse(c.body))).toEqual([
      { recipient: 'ana@exemple.fr', subject: 'Votre ticket', message: 'Merci' },
      { recipient: 'ana@exemple.fr' },
    ]);
    sender.dispose();
  });
});

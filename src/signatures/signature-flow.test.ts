import type { SignatureRecordBody } from '@tarvo/caisse-core';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { decodeDrawing, encodeDrawing } from '../components/SignaturePad/signature-stroke-codec.ts';
import type { SignatureDrawing } from '../components/SignaturePad/signature-drawing.ts';
import { canTypeName } from '../components/SignaturePad/signature-font.ts';
import type { SignatureChannel, SignatureMessage, SignatureRequest } from '../customer-display/controller/customer-display-controller.ts';
import { ServiceAnswerError, UnreachableError } from '../services/remote-call.ts';
import { signatureAvailabilityOf } from './signature-availability.ts';
import { AVAILABILITY_WAIT_MS, DISPLAY_SILENCE_MS, SignatureCaptureFlow, type AskOutcome, type AskRequest } from './signature-flow.ts';
import type { SignatureEvidence, SignaturePreview } from './signature.api.ts';

const PREVIEW: SignaturePreview = {
  snapshot_hash: 'a'.repeat(64),
  revision: null,
  customer_name: 'Julie Bernard',
  title: 'Remise de l’article',
  summary: ['Ticket T-1', '1 × Casque'],
  consent_text: 'Je confirme avoir reçu les articles.',
  locale: 'fr',
  already_signed: false,
};

const drawingOf = (points: number): SignatureDrawing => ({ aspect: 3, strokes: [Array.from({ length: points }, (_, i) => ({ x: 10 + i * 7, y: 100 + (i % 3) }))] });

/** A display message without its protocol version, each kind with its own fields. */
type Sent = SignatureMessage extends infer M ? (M extends unknown ? Omit<M, 'v'> : never) : never;

const refusal = (code: string) => new ServiceAnswerError(409, code, { message: code });

function harness(options: { present?: boolean; preview?: () => Promise<SignaturePreview> } = {}) {
  const records: SignatureRecordBody[] = [];
  let answer: (body: SignatureRecordBody) => Promise<SignatureEvidence> = async (body) =>
    ({ id: body.id, outcome: body.outcome, kind: body.kind, subject_id: body.subject_id }) as SignatureEvidence;
  const begun: SignatureRequest[] = [];
  const ended: string[] = [];
  const held: string[] = [];
  const handlers = new Set<(message: SignatureMessage, channel: SignatureChannel) => void>();
  const presence = new Set<() => void>();
  let present = options.present ?? true;
  let ids = 0;
  const previews = vi.fn(options.preview ?? (() => Promise.resolve(PREVIEW)));
  const flow = new SignatureCaptureFlow({
    services: {
      preview: previews,
      record: (body) => {
        records.push(body);
        return answer(body);
      },
      printBlankForm: async () => {},
      recorded: () => {},
    },
    display: {
      present: () => present,
      subscribePresence: (listener) => {
        presence.add(listener);
        return () => presence.delete(listener);
      },
      begin: (request) => begun.push(request),
      hold: (id) => held.push(id),
      end: (id) => ended.push(id),
      onSignature: (handler) => {
        handlers.add(handler);
        return () => handlers.delete(handler);
      },
    },
    imaging: {
      canType: canTypeName,
      typedStatus: () => 'ready',
      decode: decodeDrawing,
      renderDrawn: async () => new Blob(['png'], { type: 'image/png' }),
      renderTyped: async () => new Blob(['png'], { type: 'image/png' }),
      toBase64: async () => 'iVBORw0KGgo=',
    },
    newId: () => `00000000-0000-4000-8000-${String(++ids).padStart(12, '0')}`,
  });
  return {
    flow,
    records,
    begun,
    ended,
    held,
    previews,
    step: () => flow.getState().step,
    answerWith(next: (body: SignatureRecordBody) => Promise<SignatureEvidence>) {
      answer = next;
    },
    send(message: Sent, channel: SignatureChannel = 'lan_display') {
      for (const handler of [...handlers]) handler({ v: 1, ...message } as SignatureMessage, channel);
    },
    setPresent(value: boolean) {
      present = value;
      for (const listener of [...presence]) listener();
    },
  };
}

type Harness = ReturnType<typeof harness>;

const HANDOVER: AskRequest = { kind: 'bike_handover', subjectId: 'sale-1' };

/** Opens a request and waits for its form; answers the outcome to come (wrapped, so that awaiting the form does not await it). */
async function openForm(h: Harness, request: AskRequest = HANDOVER): Promise<{ outcome: Promise<AskOutcome> }> {
  h.flow.setAvailability('available');
  const outcome = h.flow.ask(request);
  await vi.advanceTimersByTimeAsync(0);
  expect(h.step()).toEqual({ name: 'form', notice: null });
  return { outcome };
}

/** Opens a request and asks the display for the signature; answers the display request id. */
async function onDisplay(h: Harness): Promise<string> {
  await openForm(h);
  h.flow.signOnDisplay();
  const step = h.step();
  if (step.name !== 'display') throw new Error(`not on the display but ${step.name}`);
  return step.requestId;
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('availability', () => {
  test.each([
    [{ mobile: true, training: false, setting: true }, 'hidden'],
    [{ mobile: false, training: true, setting: true }, 'hidden'],
    [{ mobile: false, training: false, setting: false }, 'hidden'],
    [{ mobile: false, training: false, setting: 'failed' }, 'hidden'],
    [{ mobile: false, training: false, setting: 'loading' }, 'loading'],
    [{ mobile: false, training: true, setting: 'loading' }, 'hidden'],
    [{ mobile: false, training: false, setting: true }, 'available'],
  ] as const)('%o → %s', (facts, expected) => {
    expect(signatureAvailabilityOf(facts)).toBe(expected);
  });

  test('hidden (setting off, training) answers not_asked at once and loads nothing', async () => {
    const h = harness();
    h.flow.setAvailability('hidden');
    expect(await h.flow.ask(HANDOVER)).toEqual({ type: 'not_asked' });
    expect(h.previews).not.toHaveBeenCalled();
    expect(h.flow.getState().request).toBeNull();
  });

  test('a setting still loading after 3 s answers not_asked; one that arrives in time opens the request', async () => {
    const late = harness();
    const outcome = late.flow.ask(HANDOVER);
    await vi.advanceTimersByTimeAsync(AVAILABILITY_WAIT_MS - 1);
    expect(late.flow.getState().request).toBeNull();
    await vi.advanceTimersByTimeAsync(1);
    expect(await outcome).toEqual({ type: 'not_asked' });
    // The setting arriving later changes nothing for the request already answered, and opens the next one.
    late.flow.setAvailability('available');
    void late.flow.ask(HANDOVER);
    await vi.advanceTimersByTimeAsync(0);
    expect(late.step().name).toBe('form');

    const inTime = harness();
    void inTime.flow.ask(HANDOVER);
    await vi.advanceTimersByTimeAsync(1_000);
    inTime.flow.setAvailability('available');
    await vi.advanceTimersByTimeAsync(0);
    expect(inTime.step()).toEqual({ name: 'form', notice: null });
    expect(inTime.flow.getState().signerName).toBe('Julie Bernard');
  });
});

describe('one request at a time', () => {
  test('a second ask, while one is open or waits for the setting, answers null and leaves the first alone', async () => {
    const h = harness();
    const waiting = h.flow.ask(HANDOVER);
    expect(await h.flow.ask({ kind: 'bike_handover', subjectId: 'sale-2' })).toBeNull();
    h.flow.setAvailability('available');
    await vi.advanceTimersByTimeAsync(0);
    expect(await h.flow.ask({ kind: 'bike_handover', subjectId: 'sale-2' })).toBeNull();
    expect(h.flow.getState().request).toEqual(HANDOVER);
    h.flow.continueWithoutSignature();
    expect(await waiting).toMatchObject({ type: 'without_signature' });
    expect(h.records.map((body) => [body.subject_id, body.outcome])).toEqual([['sale-1', 'without_signature']]);
  });

  test('closing delivers null, except while recording', async () => {
    const h = harness();
    const { outcome } = await openForm(h);
    let finish!: () => void;
    h.answerWith((body) => new Promise((resolve) => (finish = () => resolve({ id: body.id, outcome: 'without_signature' } as SignatureEvidence))));
    h.flow.continueWithoutSignature();
    await vi.advanceTimersByTimeAsync(0);
    h.flow.close();
    expect(h.step().name).toBe('sending');
    finish();
    expect(await outcome).toMatchObject({ type: 'without_signature' });

    const { outcome: closed } = await openForm(h);
    h.flow.close();
    expect(await closed).toBeNull();
  });
});

describe('the signer', () => {
  test('signing waits for a name, and for the guardian once the customer is a minor; the guardian signs', async () => {
    const h = harness();
    await openForm(h);
    h.flow.setSignerName('   ');
    h.flow.signOnTill();
    expect([h.step().name, h.flow.getState().formProblem]).toEqual(['form', 'signature.need_signer']);
    h.flow.setSignerName('Léo Bernard');
    h.flow.setGuardianOn(true);
    h.flow.signOnPaper();
    expect(h.step().name).toBe('form');
    h.flow.setGuardianName('Anne Bernard');
    h.flow.signOnPaper();
    h.flow.confirmPaper();
    await vi.advanceTimersByTimeAsync(0);
    expect(h.records[0]).toMatchObject({ outcome: 'signed_on_paper', signer_name: 'Léo Bernard', guardian_name: 'Anne Bernard' });
  });

  test('names are cut at 200 characters', async () => {
    const h = harness();
    await openForm(h);
    h.flow.setGuardianName('é'.repeat(250));
    expect(h.flow.getState().guardianName).toHaveLength(200);
  });
});

describe('the evidence id', () => {
  async function signOnPad(h: Harness, drawing: SignatureDrawing) {
    h.flow.signOnTill();
    h.flow.setDrawing(drawing);
    h.flow.setConsent(true);
    await h.flow.confirmPad();
    await vi.advanceTimersByTimeAsync(0);
  }

  test('is kept when a network failure is retried, and renewed once the drawing changes', async () => {
    const h = harness();
    const { outcome } = await openForm(h);
    h.answerWith(() => Promise.reject(new UnreachableError(new TypeError('fetch failed'))));
    await signOnPad(h, drawingOf(20));
    expect(h.step()).toMatchObject({ name: 'failed', paper: false, error: { key: 'signature.error_network', next: 'retry' } });
    h.flow.retry();
    await vi.advanceTimersByTimeAsync(0);
    expect(h.records.map((body) => body.id)).toEqual([h.records[0]!.id, h.records[0]!.id]);

    h.flow.back();
    await signOnPad(h, drawingOf(25));
    expect(h.records[2]!.id).not.toBe(h.records[0]!.id);
    h.answerWith(async (body) => ({ id: body.id, outcome: 'signed' }) as SignatureEvidence);
    h.flow.retry();
    expect(await outcome).toEqual({ type: 'signed', evidence: { id: h.records[2]!.id, outcome: 'signed' } });
    expect(h.records[3]).toMatchObject({ id: h.records[2]!.id, outcome: 'signed', method: 'drawn', channel: 'till_screen', signer_name: 'Julie Bernard', png_base64: 'iVBORw0KGgo=' });
  });

  test('is renewed when the paper outcome follows a failed capture', async () => {
    const h = harness();
    await openForm(h);
    h.answerWith(() => Promise.reject(refusal('SIGNATURE_HASH_INVALID: bad')));
    await signOnPad(h, drawingOf(20));
    expect(h.step()).toMatchObject({ name: 'failed', error: { key: 'signature.error_refused', values: { code: 'SIGNATURE_HASH_INVALID' } } });
    h.flow.back();
    h.flow.back();
    h.flow.signOnPaper();
    h.flow.confirmPaper();
    await vi.advanceTimersByTimeAsync(0);
    expect(new Set(h.records.map((body) => body.id)).size).toBe(2);
  });

  test('the pad acts only with enough ink and the consent ticked', async () => {
    const h = harness();
    await openForm(h);
    h.flow.signOnTill();
    h.flow.setDrawing(drawingOf(11));
    h.flow.setConsent(true);
    await h.flow.confirmPad();
    expect(h.flow.getState().padProblem).toBe('signature.pad_need_ink');
    h.flow.setDrawing(drawingOf(12));
    h.flow.setConsent(false);
    await h.flow.confirmPad();
    expect(h.flow.getState().padProblem).toBe('signature.pad_need_consent');
    expect(h.records).toEqual([]);
  });
});

describe('the customer display', () => {
  test('a drawing of 12 points is held, reviewed and recorded once with its channel; the display request ends', async () => {
    const h = harness();
    const { outcome } = await openForm(h);
    h.flow.setGuardianOn(true);
    h.flow.setGuardianName('Anne');
    h.flow.signOnDisplay();
    const step = h.step();
    const requestId = step.name === 'display' ? step.requestId : '';
    expect(requestId).toMatch(/^signature-/);
    expect(h.begun).toEqual([
      { requestId, kind: 'bike_handover', locale: 'fr', title: PREVIEW.title, summary: 'Ticket T-1\n1 × Casque', consentText: PREVIEW.consent_text, signerName: 'Julie Bernard', guardianName: 'Anne' },
    ]);
    h.send({ type: 'signature-submit', requestId: 'signature-other', method: 'drawn', signature: encodeDrawing(drawingOf(12)) });
    expect(h.step().name).toBe('display');
    h.send({ type: 'signature-submit', requestId, method: 'drawn', signature: encodeDrawing(drawingOf(12)) });
    await vi.advanceTimersByTimeAsync(0);
    expect(h.step()).toMatchObject({ name: 'review', requestId, capture: { method: 'drawn', channel: 'lan_display' } });
    expect([h.held, h.ended]).toEqual([[requestId], []]);
    h.flow.confirmReview();
    h.flow.confirmReview();
    expect(await outcome).toMatchObject({ type: 'signed' });
    expect(h.records).toHaveLength(1);
    expect(h.records[0]).toMatchObject({ channel: 'lan_display', signer_name: 'Julie Bernard', guardian_name: 'Anne' });
    expect(h.ended).toEqual([requestId]);
  });

  test.each([
    ['the display goes away', (h: Harness) => h.setPresent(false), 'display_lost'],
    ['180 s pass without a word', () => vi.advanceTimersByTimeAsync(DISPLAY_SILENCE_MS), 'display_silent'],
    ['a drawing of 11 points', (h: Harness, id: string) => h.send({ type: 'signature-submit', requestId: id, method: 'drawn', signature: encodeDrawing(drawingOf(11)) }), 'display_unreadable'],
    ['a drawing out of form', (h: Harness, id: string) => h.send({ type: 'signature-submit', requestId: id, method: 'drawn', signature: { aspect: 3, strokes: ['!!'] } }), 'display_unreadable'],
    ['a typed name the font cannot draw', (h: Harness, id: string) => {
      h.flow.setSignerName('李小龙');
      h.send({ type: 'signature-submit', requestId: id, method: 'typed' });
    }, 'display_unreadable'],
  ])('%s: the till pad with the %s notice, and the display request ends', async (_, act, fallback) => {
    const h = harness();
    const requestId = await onDisplay(h);
    await act(h, requestId);
    await vi.advanceTimersByTimeAsync(0);
    expect(h.step()).toEqual({ name: 'pad', fallback });
    expect(h.ended).toEqual([requestId]);
  });

  test('activity postpones the silence; a cancel returns to the form with its notice', async () => {
    const h = harness();
    const requestId = await onDisplay(h);
    await vi.advanceTimersByTimeAsync(DISPLAY_SILENCE_MS - 1_000);
    h.send({ type: 'signature-active', requestId });
    await vi.advanceTimersByTimeAsync(DISPLAY_SILENCE_MS - 1_000);
    expect(h.step().name).toBe('display');
    h.send({ type: 'signature-cancel', requestId });
    expect(h.step()).toEqual({ name: 'form', notice: 'display_cancelled' });
    await vi.advanceTimersByTimeAsync(DISPLAY_SILENCE_MS);
    expect(h.step()).toEqual({ name: 'form', notice: 'display_cancelled' });
  });

  test('"Faire recommencer" asks the display again under a new request id', async () => {
    const h = harness();
    const first = await onDisplay(h);
    h.send({ type: 'signature-submit', requestId: first, method: 'typed' });
    await vi.advanceTimersByTimeAsync(0);
    expect(h.step()).toMatchObject({ name: 'review', capture: { method: 'typed' } });
    h.flow.redo();
    const again = h.step();
    expect(again.name === 'display' && again.requestId !== first).toBe(true);
    expect(h.ended).toEqual([first]);
  });
});

describe('refusals', () => {
  test('already signed: back to the form marked signed, and the caller hears already_signed', async () => {
    const h = harness();
    const { outcome } = await openForm(h);
    h.answerWith(() => Promise.reject(refusal('SIGNATURE_ALREADY_SIGNED')));
    h.flow.signOnPaper();
    h.flow.confirmPaper();
    await vi.advanceTimersByTimeAsync(0);
    expect([h.step().name, h.flow.getState().alreadySigned]).toEqual(['form', true]);
    h.flow.acknowledgeAlreadySigned();
    expect(await outcome).toEqual({ type: 'already_signed' });
  });

  test('a changed subject under a revision settles and tells the caller; without one it offers to read the document again', async () => {
    const withRevision = harness({ preview: async () => ({ ...PREVIEW, revision: 3 }) });
    const onSubjectChanged = vi.fn();
    const { outcome } = await openForm(withRevision, { kind: 'quote_acceptance', subjectId: 'quote-1', revision: 3, onSubjectChanged });
    withRevision.answerWith(() => Promise.reject(refusal('SIGNATURE_SUBJECT_CHANGED')));
    withRevision.flow.continueWithoutSignature();
    expect(await outcome).toBeNull();
    expect(onSubjectChanged).toHaveBeenCalledOnce();
    expect(withRevision.records[0]).toMatchObject({ revision: 3 });

    const plain = harness();
    await openForm(plain);
    plain.answerWith(() => Promise.reject(refusal('SIGNATURE_SUBJECT_CHANGED')));
    plain.flow.continueWithoutSignature();
    await vi.advanceTimersByTimeAsync(0);
    expect(plain.step()).toMatchObject({ name: 'failed', error: { next: 'review_document' } });
    plain.flow.reviewDocument();
    await vi.advanceTimersByTimeAsync(0);
    expect([plain.step().name, plain.previews.mock.calls.length, plain.flow.getState().evidenceId]).toEqual(['form', 2, null]);
  });

  test('a document that fails to load may be retried or left: not_recorded', async () => {
    let fail = true;
    const h = harness({ preview: () => (fail ? Promise.reject(refusal('TRADE_IN_ATTESTATION_SELLER_PURGED')) : Promise.resolve(PREVIEW)) });
    h.flow.setAvailability('available');
    const outcome = h.flow.ask(HANDOVER);
    await vi.advanceTimersByTimeAsync(0);
    expect(h.step()).toEqual({ name: 'load_failed', errorKey: 'caisse.trade_in.attestation_error_seller_purged' });
    fail = false;
    h.flow.retryPreview();
    await vi.advanceTimersByTimeAsync(0);
    expect(h.step().name).toBe('form');
    h.flow.close();
    expect(await outcome).toBeNull();
  });
});

test('a quote signed on paper answers paper_signed with the signer and records nothing', async () => {
  const h = harness();
  const { outcome } = await openForm(h, { kind: 'quote_acceptance', subjectId: 'quote-1' });
  h.flow.signOnPaper();
  h.flow.confirmPaper();
  expect(await outcome).toEqual({ type: 'paper_signed', signerName: 'Julie Bernard' });
  expect(h.records).toEqual([]);
});

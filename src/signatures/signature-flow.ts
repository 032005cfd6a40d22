import { SIGNER_NAME_MAX, type SignatureCaptureChannel, type SignatureCaptureMethod, type SignatureKind, type SignatureRecordBody } from '@tarvo/caisse-core';
import { emptyDrawing, hasEnoughInk, type SignatureDrawing } from '../components/SignaturePad/signature-drawing.ts';
import type { SignatureChannel, SignatureMessage, SignatureRequest } from '../customer-display/controller/customer-display-controller.ts';
import { errorCodeOf, errorTextOf, type SignatureEvidence, type SignaturePreview } from './signature.api.ts';
import { copyErrorKey, previewErrorKey, recordingError, type RecordingError } from './signature-errors.ts';

/** How long a request waits for the shop setting before it is not asked at all. */
export const AVAILABILITY_WAIT_MS = 3_000;
/** How long the display may stay silent before the cashier is sent to the till's pad. */
export const DISPLAY_SILENCE_MS = 180_000;

export type SignatureAvailability = 'hidden' | 'loading' | 'available';

export interface AskRequest {
  kind: SignatureKind;
  subjectId: string;
  revision?: number;
  declinedLineIds?: readonly string[];
  /** The document changed under a revision the caller named: it reloads its record. */
  onSubjectChanged?: () => void;
}

export type AskOutcome =
  | { type: 'signed' | 'signed_on_paper' | 'without_signature'; evidence: SignatureEvidence }
  | { type: 'paper_signed'; signerName: string }
  | { type: 'already_signed' }
  | { type: 'not_recorded' }
  | { type: 'not_asked' }
  | null;

/** What the pad or the display produced. */
export interface Capture {
  method: SignatureCaptureMethod;
  /** Empty for a typed signature. */
  drawing: SignatureDrawing;
  png: Blob;
  channel: SignatureCaptureChannel;
  /** The name that signed, for a typed signature's image. */
  name: string;
}

export type DisplayFallback = 'display_lost' | 'display_silent' | 'display_unreadable';

export type FlowStep =
  | { name: 'loading' }
  | { name: 'load_failed'; errorKey: string }
  | { name: 'form'; notice: null | 'display_cancelled' }
  | { name: 'pad'; fallback: DisplayFallback | null }
  | { name: 'display'; requestId: string }
  | { name: 'review'; requestId: string; capture: Capture }
  | { name: 'sending'; capture: Capture | null }
  | { name: 'failed'; capture: Capture | null; paper: boolean; error: RecordingError }
  | { name: 'paper' }
  | { name: 'settled' };

export interface FlowState {
  /** The open request; null while no dialog is to be drawn. */
  request: AskRequest | null;
  step: FlowStep;
  preview: SignaturePreview | null;
  signerName: string;
  guardianOn: boolean;
  guardianName: string;
  consent: boolean;
  drawing: SignatureDrawing;
  method: SignatureCaptureMethod;
  /** Learned from the preview or a refusal: the dialog only offers to go on. */
  alreadySigned: boolean;
  evidenceId: string | null;
  /** The signing buttons' explanation while the signer is not ready. */
  formProblem: string | null;
  /** Why "Valider la signature" did not act, or the image failed. */
  padProblem: string | null;
  paperProblem: string | null;
  printing: boolean;
}

export interface FlowServices {
  preview(request: AskRequest): Promise<SignaturePreview>;
  record(body: SignatureRecordBody): Promise<SignatureEvidence>;
  /** Fetches the blank form of the kind and hands it to the document service. */
  printBlankForm(kind: SignatureKind, subjectId: string): Promise<void>;
  /** A recording succeeded: the signature lists are out of date. */
  recorded(): void;
}

/** The customer display as the flow uses it; none when the till has no display controller. */
export interface FlowDisplay {
  present(): boolean;
  subscribePresence(listener: () => void): () => void;
  begin(request: SignatureRequest): void;
  hold(requestId: string): void;
  end(requestId: string): void;
  onSignature(handler: (message: SignatureMessage, channel: SignatureChannel) => void): () => void;
}

export interface FlowImaging {
  /** Whether the signature font can draw the name at all. */
  canType(name: string): boolean;
  typedStatus(name: string): 'unsupported' | 'loading' | 'ready' | 'failed';
  /** The drawing a display sent, or null when anything in it is out of form. */
  decode(value: unknown): SignatureDrawing | null;
  renderDrawn(drawing: SignatureDrawing): Promise<Blob>;
  renderTyped(name: string): Promise<Blob>;
  toBase64(png: Blob): Promise<string>;
}

export interface FlowOptions {
  services: FlowServices;
  display: FlowDisplay | null;
  imaging: FlowImaging;
  newId: () => string;
}

const closedState = (): FlowState => ({
  request: null,
  step: { name: 'settled' },
  preview: null,
  signerName: '',
  guardianOn: false,
  guardianName: '',
  consent: false,
  drawing: emptyDrawing(),
  method: 'drawn',
  alreadySigned: false,
  evidenceId: null,
  formProblem: null,
  padProblem: null,
  paperProblem: null,
  printing: false,
});

const clip = (name: string) => [...name].slice(0, SIGNER_NAME_MAX).join('');

/**
 * Asks the customer's signature for one document at a time: loads it, names the signer, has it
 * signed on the till's pad, on the customer display or on paper, and records the evidence.
 */
export class SignatureCaptureFlow {
  private state: FlowState = closedState();
  private availability: SignatureAvailability = 'loading';
  private readonly listeners = new Set<() => void>();
  private resolve: ((outcome: AskOutcome) => void) | null = null;
  private waiting: { request: AskRequest; timer: ReturnType<typeof setTimeout> } | null = null;
  /** Counts the openings and preview reads, so that a late answer of an earlier one is dropped. */
  private generation = 0;
  private lastAttempt: string | null = null;
  private displayWatch: { stop: () => void } | null = null;
  /** The display request held on the controller: from the display step until the review ends. */
  private heldRequestId: string | null = null;

  constructor(private readonly options: FlowOptions) {}

  // ---- For the screen that owns the flow ------------------------------------------------------

  getState = (): FlowState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => void this.listeners.delete(listener);
  };

  setAvailability(availability: SignatureAvailability): void {
    this.availability = availability;
    if (availability !== 'loading') this.endWait(availability === 'available');
  }

  /** The signature of one document; null at once while another request is open or waiting. */
  ask(request: AskRequest): Promise<AskOutcome> {
    if (this.resolve) return Promise.resolve(null);
    if (this.availability === 'hidden') return Promise.resolve({ type: 'not_asked' });
    const outcome = new Promise<AskOutcome>((resolve) => (this.resolve = resolve));
    if (this.availability === 'available') this.open(request);
    else this.waiting = { request, timer: setTimeout(() => this.endWait(false), AVAILABILITY_WAIT_MS) };
    return outcome;
  }

  /** Whether the customer display may be offered now. */
  displayOffered(): boolean {
    return this.options.display?.present() ?? false;
  }

  signerReady(): boolean {
    const { signerName, guardianOn, guardianName } = this.state;
    return signerName.trim() !== '' && (!guardianOn || guardianName.trim() !== '');
  }

  /** The name that signs: the guardian's when given, else the signer's. */
  signingName(): string {
    const { signerName, guardianOn, guardianName } = this.state;
    return guardianOn && guardianName.trim() !== '' ? guardianName.trim() : signerName.trim();
  }

  /** Closes the dialog (not while recording): the caller gets null. */
  close(): void {
    if (this.state.step.name === 'sending' || !this.state.request) return;
    this.settle(null);
  }

  // ---- Loading -----------------------------------------------------------------------------------

  retryPreview(): void {
    if (this.state.step.name === 'load_failed') this.loadPreview();
  }

  /** The document could not be loaded: the caller goes on without a signature. */
  continueWithoutDocument(): void {
    if (this.state.step.name === 'load_failed') this.settle({ type: 'not_recorded' });
  }

  acknowledgeAlreadySigned(): void {
    if (this.state.alreadySigned && this.state.request) this.settle({ type: 'already_signed' });
  }

  // ---- Form -----------------------------------------------------------------------------------------

  setSignerName(name: string): void {
    this.update({ signerName: clip(name), formProblem: null });
  }

  setGuardianOn(on: boolean): void {
    this.update({ guardianOn: on, formProblem: null });
  }

  setGuardianName(name: string): void {
    this.update({ guardianName: clip(name), formProblem: null });
  }

  signOnTill(): void {
    const step = this.state.step.name;
    if (step === 'display' || step === 'review') return this.toPad(null);
    if (step === 'form' && this.readyToSign()) this.toPad(null);
  }

  signOnDisplay(): void {
    const step = this.state.step.name;
    if ((step === 'form' && this.readyToSign()) || step === 'review') {
      if (this.displayOffered()) this.startDisplay();
    }
  }

  signOnPaper(): void {
    if (this.state.step.name === 'form' && this.readyToSign()) this.update({ step: { name: 'paper' }, paperProblem: null });
  }

  continueWithoutSignature(): void {
    if (this.state.step.name === 'form') void this.record(null, false);
  }

  // ---- Pad ----------------------------------------------------------------------------------------------

  setMethod(method: SignatureCaptureMethod): void {
    this.update({ method, padProblem: null });
  }

  setDrawing(drawing: SignatureDrawing): void {
    this.update({ drawing, padProblem: null });
  }

  setConsent(consent: boolean): void {
    this.update({ consent, padProblem: null });
  }

  /** Escape or "Retour" on the pad, the paper step, or a refusal: back to the form. */
  back(): void {
    const step = this.state.step;
    if (step.name === 'failed' && step.paper) return this.update({ step: { name: 'paper' }, paperProblem: null });
    if (step.name === 'pad' || step.name === 'paper' || step.name === 'failed') this.update({ step: { name: 'form', notice: null }, padProblem: null });
  }

  async confirmPad(): Promise<void> {
    const { step, drawing, consent } = this.state;
    if (step.name !== 'pad' || !this.signerReady()) return;
    const name = this.signingName();
    // A name the face cannot write is drawn, whatever was picked before.
    const typedStatus = this.options.imaging.typedStatus(name);
    const method = this.state.method === 'typed' && typedStatus !== 'unsupported' && typedStatus !== 'failed' ? 'typed' : 'drawn';
    if (method === 'drawn' && !hasEnoughInk(drawing)) return this.update({ padProblem: 'signature.pad_need_ink' });
    if (method === 'typed' && typedStatus !== 'ready') return;
    if (!consent) return this.update({ padProblem: 'signature.pad_need_consent' });
    const generation = this.generation;
    let png: Blob;
    try {
      png = method === 'drawn' ? await this.options.imaging.renderDrawn(drawing) : await this.options.imaging.renderTyped(name);
    } catch {
      if (generation === this.generation) this.update({ padProblem: 'signature.pad_render_failed' });
      return;
    }
    if (generation !== this.generation || this.state.step.name !== 'pad') return;
    await this.record({ method, drawing: method === 'drawn' ? drawing : emptyDrawing(), png, channel: 'till_screen', name }, false);
  }

  // ---- Display and review -------------------------------------------------------------------------------

  /** "Annuler la demande": the display request ends, back to the form. */
  cancelDisplay(): void {
    if (this.state.step.name === 'display') this.update({ step: { name: 'form', notice: null } });
  }

  confirmReview(): void {
    const step = this.state.step;
    if (step.name === 'review') void this.record(step.capture, false);
  }

  /** "Faire recommencer": the display asks again, or the till's pad when no display is offered. */
  redo(): void {
    if (this.state.step.name !== 'review') return;
    if (this.displayOffered()) this.startDisplay();
    else this.toPad(null);
  }

  // ---- Recording and its failures ----------------------------------------------------------------------------

  retry(): void {
    const step = this.state.step;
    if (step.name === 'failed' && step.error.next === 'retry') void this.record(step.capture, step.paper);
  }

  /** After a refusal that leaves nothing to retry: the caller goes on without evidence. */
  continueUnrecorded(): void {
    const step = this.state.step;
    if (step.name === 'failed' && step.error.next === 'continue') this.settle({ type: 'not_recorded' });
  }

  /** The document changed: read it again with the customer before anything is signed. */
  reviewDocument(): void {
    const step = this.state.step;
    if (step.name !== 'failed' || step.error.next !== 'review_document') return;
    this.lastAttempt = null;
    this.update({ evidenceId: null, drawing: emptyDrawing(), consent: false });
    this.loadPreview();
  }

  // ---- Paper ------------------------------------------------------------------------------------------------------

  async printPaper(): Promise<void> {
    const { step, request, printing } = this.state;
    if (step.name !== 'paper' || !request || printing) return;
    this.update({ printing: true, paperProblem: null });
    try {
      await this.options.services.printBlankForm(request.kind, request.subjectId);
      if (this.state.request === request) this.update({ printing: false });
    } catch (error) {
      if (this.state.request === request) this.update({ printing: false, paperProblem: copyErrorKey(errorTextOf(error)) ?? 'signature.paper_open_failed' });
    }
  }

  confirmPaper(): void {
    const { step, request } = this.state;
    if (step.name !== 'paper' || !request || !this.signerReady()) return;
    // A quote's approval records the paper signature itself.
    if (request.kind === 'quote_acceptance') this.settle({ type: 'paper_signed', signerName: this.signingName() });
    else void this.record(null, true);
  }

  // ---- Inside ---------------------------------------------------------------------------------------------------------

  private update(patch: Partial<FlowState>): void {
    const next = { ...this.state, ...patch };
    if (this.heldRequestId !== null && next.step.name !== 'display' && next.step.name !== 'review') this.endDisplayRequest();
    if (next.step.name !== 'display') this.stopWatchingDisplay();
    this.state = next;
    for (const listener of [...this.listeners]) listener();
  }

  /** A request that waited for the setting starts, or is not asked. */
  private endWait(start: boolean): void {
    const waiting = this.waiting;
    if (!waiting) return;
    clearTimeout(waiting.timer);
    this.waiting = null;
    if (start) this.open(waiting.request);
    else this.deliver({ type: 'not_asked' });
  }

  private readyToSign(): boolean {
    if (this.signerReady()) return true;
    this.update({ formProblem: 'signature.need_signer' });
    return false;
  }

  private open(request: AskRequest): void {
    this.generation += 1;
    this.lastAttempt = null;
    this.update({ ...closedState(), request });
    this.loadPreview();
  }

  private loadPreview(): void {
    const request = this.state.request;
    if (!request) return;
    const generation = ++this.generation;
    this.update({ step: { name: 'loading' } });
    this.options.services.preview(request).then(
      (preview) => {
        if (generation !== this.generation) return;
        this.update({
          preview,
          signerName: this.state.signerName || clip(preview.customer_name),
          alreadySigned: this.state.alreadySigned || preview.already_signed,
          step: { name: 'form', notice: null },
        });
      },
      (error: unknown) => {
        if (generation !== this.generation) return;
        if (errorCodeOf(error) === 'SIGNATURE_SUBJECT_CHANGED' && request.revision !== undefined) return this.subjectChanged(request);
        this.update({ step: { name: 'load_failed', errorKey: previewErrorKey(errorTextOf(error)) } });
      },
    );
  }

  private subjectChanged(request: AskRequest): void {
    this.settle(null);
    request.onSubjectChanged?.();
  }

  private toPad(fallback: DisplayFallback | null): void {
    this.update({ step: { name: 'pad', fallback }, padProblem: null });
  }

  private startDisplay(): void {
    const { preview, request } = this.state;
    const display = this.options.display;
    if (!preview || !request || !display) return;
    this.endDisplayRequest();
    const requestId = `signature-${this.options.newId()}`;
    const guardian = this.state.guardianOn && this.state.guardianName.trim() ? this.state.guardianName.trim() : undefined;
    display.begin({
      requestId,
      kind: request.kind,
      locale: preview.locale,
      title: preview.title,
      summary: preview.summary.join('\n'),
      consentText: preview.consent_text,
      signerName: this.state.signerName.trim(),
      ...(guardian ? { guardianName: guardian } : {}),
    });
    this.heldRequestId = requestId;
    this.update({ step: { name: 'display', requestId } });
    this.watchDisplay(display, requestId);
  }

  private watchDisplay(display: FlowDisplay, requestId: string): void {
    let silence: ReturnType<typeof setTimeout> | null = null;
    const armSilence = () => {
      if (silence !== null) clearTimeout(silence);
      silence = setTimeout(() => this.fallBack(requestId, 'display_silent'), DISPLAY_SILENCE_MS);
    };
    const stopMessages = display.onSignature((message, channel) => this.displayMessage(requestId, message, channel, armSilence));
    const stopPresence = display.subscribePresence(() => {
      if (!display.present()) this.fallBack(requestId, 'display_lost');
    });
    armSilence();
    this.displayWatch = {
      stop: () => {
        if (silence !== null) clearTimeout(silence);
        stopMessages();
        stopPresence();
      },
    };
    if (!display.present()) this.fallBack(requestId, 'display_lost');
  }

  private stopWatchingDisplay(): void {
    this.displayWatch?.stop();
    this.displayWatch = null;
  }

  private endDisplayRequest(): void {
    const requestId = this.heldRequestId;
    this.heldRequestId = null;
    if (requestId !== null) this.options.display?.end(requestId);
  }

  private inDisplay(requestId: string): boolean {
    const step = this.state.step;
    return step.name === 'display' && step.requestId === requestId;
  }

  private fallBack(requestId: string, fallback: DisplayFallback): void {
    if (this.inDisplay(requestId)) this.toPad(fallback);
  }

  private displayMessage(requestId: string, message: SignatureMessage, channel: SignatureChannel, armSilence: () => void): void {
    if (message.requestId !== requestId || !this.inDisplay(requestId)) return;
    if (message.type === 'signature-active') return armSilence();
    if (message.type === 'signature-cancel') return this.update({ step: { name: 'form', notice: 'display_cancelled' } });
    const { imaging } = this.options;
    const name = this.signingName();
    let drawing = emptyDrawing();
    if (message.method === 'typed') {
      if (!imaging.canType(name)) return this.fallBack(requestId, 'display_unreadable');
    } else {
      const decoded = imaging.decode(message.signature);
      if (!decoded || !hasEnoughInk(decoded)) return this.fallBack(requestId, 'display_unreadable');
      drawing = decoded;
    }
    // The customer waits while the cashier reviews; nothing more from the display counts.
    this.stopWatchingDisplay();
    this.options.display?.hold(requestId);
    const rendering = message.method === 'typed' ? imaging.renderTyped(name) : imaging.renderDrawn(drawing);
    rendering.then(
      (png) => {
        if (this.inDisplay(requestId)) this.update({ step: { name: 'review', requestId, capture: { method: message.method, drawing, png, channel, name } } });
      },
      () => this.fallBack(requestId, 'display_unreadable'),
    );
  }

  /** What an attempt records: a new evidence id whenever it differs from the one before. */
  private attemptKey(capture: Capture | null, paper: boolean): string {
    const { signerName, guardianOn, guardianName } = this.state;
    return JSON.stringify({
      paper,
      capture: capture && { method: capture.method, channel: capture.channel, drawing: capture.drawing, name: capture.name },
      // The service answers a repeated id only for the same request: other names are another attempt.
      names: capture || paper ? [signerName.trim(), guardianOn ? guardianName.trim() : ''] : null,
    });
  }

  private bodyOf(capture: Capture | null, paper: boolean, id: string, png: string | null): SignatureRecordBody {
    const { request, preview, signerName, guardianOn, guardianName } = this.state;
    const base = {
      id,
      kind: request!.kind,
      subject_id: request!.subjectId,
      snapshot_hash: preview!.snapshot_hash,
      ...(preview!.revision !== null ? { revision: preview!.revision } : {}),
      ...(request!.declinedLineIds && request!.declinedLineIds.length > 0 ? { declined_line_ids: [...request!.declinedLineIds] } : {}),
    };
    const guardian = guardianOn && guardianName.trim() ? { guardian_name: guardianName.trim() } : {};
    if (capture && png !== null) {
      return { ...base, outcome: 'signed', method: capture.method, channel: capture.channel, signer_name: signerName.trim(), ...guardian, png_base64: png };
    }
    if (paper) return { ...base, outcome: 'signed_on_paper', signer_name: signerName.trim(), ...guardian };
    return { ...base, outcome: 'without_signature' };
  }

  private async record(capture: Capture | null, paper: boolean): Promise<void> {
    const { request, preview } = this.state;
    if (!request || !preview || this.state.step.name === 'sending') return;
    if ((capture || paper) && !this.signerReady()) return;
    const key = this.attemptKey(capture, paper);
    const id = this.state.evidenceId !== null && key === this.lastAttempt ? this.state.evidenceId : this.options.newId();
    this.lastAttempt = key;
    this.update({ evidenceId: id, step: { name: 'sending', capture } });
    const generation = this.generation;
    try {
      const png = capture ? await this.options.imaging.toBase64(capture.png) : null;
      const evidence = await this.options.services.record(this.bodyOf(capture, paper, id, png));
      if (generation !== this.generation) return;
      this.options.services.recorded();
      this.settle({ type: evidence.outcome, evidence });
    } catch (error) {
      if (generation !== this.generation) return;
      const code = errorCodeOf(error);
      if (code === 'SIGNATURE_ALREADY_SIGNED') return this.update({ alreadySigned: true, step: { name: 'form', notice: null } });
      if (code === 'SIGNATURE_SUBJECT_CHANGED' && request.revision !== undefined) return this.subjectChanged(request);
      this.update({ step: { name: 'failed', capture, paper, error: recordingError(code) } });
    }
  }

  private settle(outcome: AskOutcome): void {
    this.generation += 1;
    this.update({ ...closedState() });
    this.deliver(outcome);
  }

  private deliver(outcome: AskOutcome): void {
    const resolve = this.resolve;
    this.resolve = null;
    resolve?.(outcome);
  }
}

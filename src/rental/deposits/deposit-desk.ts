import { isCardCaution, type CautionRecord } from '@tarvo/caisse-core';
import type { CardWaitRequest } from '../../customer-display/controller/customer-display-controller.ts';
import { codePrefix } from '../../services/api.ts';
import type { Settlement } from './deposits.api.ts';
import { depositKey, keyAfter, SET_CHANGED, type DepositKeyState } from './deposit-key.ts';
import { depositRequest, type DepositDraft } from './deposit-request.ts';
import { captureBody, captureProblem, type CaptureDraft } from './deposit-rules.ts';
import { DECLINE_CODES } from '../../till/terminal/card-errors.ts';
import { depositErrorKey } from './deposit-errors.ts';
import { followDeposit } from './follow-deposit.ts';

export interface DepositApi {
  take(body: ReturnType<typeof depositRequest> & { idempotency_key: string }): Promise<CautionRecord>;
  read(id: string): Promise<CautionRecord>;
  pending(orderId: string): Promise<CautionRecord | null>;
  cancel(id: string): Promise<CautionRecord>;
  release(id: string): Promise<Settlement>;
  capture(id: string, body: ReturnType<typeof captureBody>): Promise<Settlement>;
}

export interface DepositDeskDeps {
  api: DepositApi;
  /** The customer display's card-wait screen, raised while the terminal waits for a card. */
  display: { beginCardWait(request: CardWaitRequest): void; endCardWait(requestId: string): void };
  /** Reads the booking's deposits again. */
  refreshBooking(): void;
  /** Plays the refusal cue on a declined card. */
  declined(): void;
  inTraining(): boolean;
  newId(): string;
  /** Where the keys of unfinished requests are kept, per order: they outlive the drawer that sent them. */
  keys?: Map<string, DepositKeyState>;
}

/** What the cashier is told about deposits, one event at a time. */
export type DepositEvent =
  | { kind: 'waiting'; deposit: CautionRecord; stillValidating: boolean }
  | { kind: 'taken'; deposit: CautionRecord }
  | { kind: 'in_progress'; deposit: CautionRecord }
  | { kind: 'settled'; deposit: CautionRecord }
  /** A refusal or a card that did not go through; `messageKey` is the text to show. */
  | { kind: 'refused'; messageKey: string; decline: boolean };

const sharedKeys = new Map<string, DepositKeyState>();

const declineOf = (code: string) => DECLINE_CODES.has(code);

/**
 * The deposit mechanics behind a booking: taking a deposit by each method under a kept key,
 * following a card until the terminal has it (with the customer display's card-wait screen),
 * picking an unfinished card deposit up again, cancelling, releasing and capturing.
 */
export class DepositDesk {
  private readonly keys: Map<string, DepositKeyState>;
  private readonly follows = new Map<string, { stop: () => void; cardWait: string }>();

  constructor(
    private readonly deps: DepositDeskDeps,
    private readonly onEvent: (event: DepositEvent) => void,
  ) {
    this.keys = deps.keys ?? sharedKeys;
  }

  /** Deposits take no card, cheque or cash in training. */
  get available(): boolean {
    return !this.deps.inTraining();
  }

  async take(draft: DepositDraft): Promise<void> {
    if (!this.available) return this.refuse('CAUTION_METHOD_UNAVAILABLE');
    const request = depositRequest(draft);
    const state = depositKey(this.keys.get(draft.orderId) ?? null, request, this.deps.newId);
    this.keys.set(draft.orderId, state);
    let deposit: CautionRecord;
    try {
      deposit = await this.deps.api.take({ ...request, idempotency_key: state.key });
    } catch (error) {
      this.forget(draft.orderId, keyAfter(state, { kind: 'error', error }));
      if (codePrefix(error instanceof Error ? error.message : '') === SET_CHANGED) this.deps.refreshBooking();
      return this.refuseError(error);
    }
    this.forget(draft.orderId, keyAfter(state, { kind: 'taken' }));
    if (deposit.status === 'pending' && isCardCaution(deposit)) this.follow(deposit);
    else this.ended(deposit);
  }

  /** On opening a booking: a card deposit of its order still awaiting its card is followed again. */
  async resume(orderId: string): Promise<void> {
    if (!this.available) return;
    let pending: CautionRecord | null;
    try {
      pending = await this.deps.api.pending(orderId);
    } catch {
      // The booking shows its deposits anyway; the next opening looks again.
      return;
    }
    if (pending && pending.order_id === orderId) this.follow(pending);
  }

  async cancel(id: string): Promise<void> {
    try {
      await this.deps.api.cancel(id);
    } catch (error) {
      this.refuseError(error);
    }
    // The follow reports the end; without one the booking shows it.
    if (!this.follows.has(id)) this.deps.refreshBooking();
  }

  async release(id: string): Promise<void> {
    await this.settle(() => this.deps.api.release(id));
  }

  async capture(deposit: CautionRecord, draft: CaptureDraft): Promise<void> {
    const problem = captureProblem(deposit, draft);
    if (problem) return this.refuse(problem);
    await this.settle(() => this.deps.api.capture(deposit.id, captureBody(draft)));
  }

  /** Stops every follow (the drawer closed); the deposits are found again when it opens. */
  dispose(): void {
    for (const id of [...this.follows.keys()]) this.stopFollowing(id);
  }

  private async settle(call: () => Promise<Settlement>): Promise<void> {
    let settlement: Settlement;
    try {
      settlement = await call();
    } catch (error) {
      return this.refuseError(error);
    }
    this.onEvent({ kind: settlement.state === 'in_progress' ? 'in_progress' : 'settled', deposit: settlement.deposit });
    this.deps.refreshBooking();
  }

  private follow(deposit: CautionRecord): void {
    const cardWait = `card-wait-${this.deps.newId()}`;
    const stop = followDeposit(deposit.id, this.deps.api.read, {
      onWaiting: (current, stillValidating) => this.onEvent({ kind: 'waiting', deposit: current, stillValidating }),
      onEnd: (current) => {
        this.stopFollowing(deposit.id);
        this.ended(current);
      },
      onError: (error) => {
        this.stopFollowing(deposit.id);
        this.refuseError(error);
      },
    });
    if (!stop) return;
    this.follows.set(deposit.id, { stop, cardWait });
    this.deps.display.beginCardWait({ requestId: cardWait, purpose: deposit.method === 'card_saved' ? 'caution_saved' : 'caution_hold', amountCents: deposit.held_cents });
    this.onEvent({ kind: 'waiting', deposit, stillValidating: false });
  }

  private stopFollowing(id: string): void {
    const follow = this.follows.get(id);
    if (!follow) return;
    this.follows.delete(id);
    follow.stop();
    this.deps.display.endCardWait(follow.cardWait);
  }

  /**
   * A deposit out of the card wait: a failed one shows its code; a cancelled or expired one says so,
   * for neither holds anything; every other end counts as taken.
   */
  private ended(deposit: CautionRecord): void {
    this.deps.refreshBooking();
    if (deposit.status === 'failed') return this.refuse(deposit.failure_code ?? '');
    if (deposit.status === 'canceled') return this.refuse('CAUTION_CANCELED');
    if (deposit.status === 'expired') return this.refuse('CAUTION_EXPIRED');
    this.onEvent({ kind: 'taken', deposit });
  }

  private forget(orderId: string, next: DepositKeyState | null): void {
    if (next) this.keys.set(orderId, next);
    else this.keys.delete(orderId);
  }

  private refuse(code: string): void {
    this.refuseError(new Error(code));
  }

  private refuseError(error: unknown): void {
    const code = codePrefix(error instanceof Error ? error.message : '');
    const decline = declineOf(code);
    if (decline) this.deps.declined();
    this.onEvent({ kind: 'refused', messageKey: depositErrorKey(error), decline });
  }
}

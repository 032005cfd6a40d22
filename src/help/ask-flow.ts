import { HELP_QUESTION_MAX, HELP_QUESTION_MIN, type HelpAskAnswer, type HelpAskOutcome } from '@tarvo/caisse-core';
import { codePrefix } from '../services/api.ts';

/** How long a question waits for its answer before the service counts as unavailable. */
export const ASK_TIMEOUT_MS = 10_000;

export type AskState =
  | { kind: 'idle' }
  | { kind: 'waiting'; question: string }
  | { kind: 'timed_out'; question: string }
  | { kind: 'answered'; question: string; answer: HelpAskAnswer }
  | { kind: 'failed'; question: string; rateLimited: boolean };

export interface AskFlowDeps {
  ask(question: string): Promise<HelpAskAnswer>;
  report(askId: string, outcome: HelpAskOutcome): void;
  isOnline(): boolean;
}

/** The question a typed text makes: trimmed and cut to the longest the service takes (in characters, not UTF-16 units). */
export function questionOf(text: string): string {
  return Array.from(text.trim()).slice(0, HELP_QUESTION_MAX).join('');
}

/**
 * Asking the answer service from the help's search field: one question at a time, the same
 * answered question never twice, a late answer ignored, and each outcome of an answer reported once.
 */
export function createAskFlow(deps: AskFlowDeps) {
  let state: AskState = { kind: 'idle' };
  // What was reported for the answer shown; forgotten with it.
  let reported = new Set<HelpAskOutcome>();
  // Each question asked draws a new number: an answer to an older one is ignored.
  let asking = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const listeners = new Set<() => void>();

  const set = (next: AskState) => {
    state = next;
    for (const listener of [...listeners]) listener();
  };
  const answer = () => (state.kind === 'answered' ? state.answer : null);

  const report = (outcome: HelpAskOutcome) => {
    const shown = answer();
    if (!shown || reported.has(outcome)) return;
    reported.add(outcome);
    deps.report(shown.ask_id, outcome);
  };

  /** The answer shown goes: reported as dismissed unless something else was reported for it. */
  const forget = () => {
    if (reported.size === 0) report('dismissed');
    reported = new Set();
    asking += 1;
    clearTimeout(timer);
  };

  return {
    state: () => state,
    subscribe(listener: () => void): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },

    ask(text: string): void {
      const question = questionOf(text);
      if (Array.from(question).length < HELP_QUESTION_MIN || !deps.isOnline() || state.kind === 'waiting') return;
      if (state.kind === 'answered' && state.question === question) return;
      forget();
      const mine = asking;
      set({ kind: 'waiting', question });
      timer = setTimeout(() => {
        if (mine === asking) set({ kind: 'timed_out', question });
      }, ASK_TIMEOUT_MS);
      deps.ask(question).then(
        (reply) => {
          if (mine !== asking || state.kind !== 'waiting') return;
          clearTimeout(timer);
          set({ kind: 'answered', question, answer: reply });
        },
        (error: unknown) => {
          if (mine !== asking || state.kind !== 'waiting') return;
          clearTimeout(timer);
          set({ kind: 'failed', question, rateLimited: codePrefix(error instanceof Error ? error.message : null) === 'HELP_ASK_RATE_LIMITED' });
        },
      );
    },

    /** The search text changed: anything but the asked question returns to idle. */
    edit(text: string): void {
      if (state.kind === 'idle' || questionOf(text) === state.question) return;
      forget();
      set({ kind: 'idle' });
    },

    /** An article was opened: it counts when it is the suggested one, or any after a hand-off. */
    opened(ref: string): void {
      const shown = answer();
      if (shown && (shown.outcome === 'handed_off' || shown.ref === ref)) report('opened');
    },

    /** The user goes on to write to the support staff. */
    chat(): void {
      report('chat');
    },

    /** The help closes. */
    close(): void {
      if (state.kind === 'idle') return;
      forget();
      set({ kind: 'idle' });
    },
  };
}

export type AskFlow = ReturnType<typeof createAskFlow>;

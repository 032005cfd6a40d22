import type { AccountStatus, ReaderTest, TerminalConfiguration } from './stripe-settings.api.ts';

export type StepId = 'account' | 'location' | 'reader';

export interface Step {
  id: StepId;
  done: boolean;
  /** Pairing waits for the shop's address. */
  locked: boolean;
}

/** The page's three steps: the payment account ready, a location configured, a reader paired. */
export function terminalSteps(configuration: TerminalConfiguration, status: AccountStatus | null): Step[] {
  const accountReady = Boolean(status?.charges_enabled && !status.billing_customer_missing);
  return [
    { id: 'account', done: accountReady, locked: false },
    { id: 'location', done: configuration.location !== null, locked: configuration.account === null },
    { id: 'reader', done: configuration.reader_count > 0, locked: !configuration.shop_address.complete || configuration.location === null },
  ];
}

export const stepsDone = (steps: readonly Step[]) => steps.filter((step) => step.done).length;

export type ReaderCheck = 'resolves' | 'compatible' | 'attached_to_shop' | 'online' | 'idle' | 'code_displayed';
export const READER_CHECKS: readonly ReaderCheck[] = ['resolves', 'compatible', 'attached_to_shop', 'online', 'idle', 'code_displayed'];

/** A reader test as the checklist shows it, in order. */
export const readerChecklist = (test: ReaderTest) => READER_CHECKS.map((check) => ({ check, passed: test[check] }));

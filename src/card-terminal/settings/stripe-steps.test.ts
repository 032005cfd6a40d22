import { expect, test } from 'vitest';
import type { AccountStatus, TerminalConfiguration } from './stripe-settings.api.ts';
import { stepsDone, terminalSteps } from './stripe-steps.ts';

const address = { line1: '12 rue de la République', line2: null, postal_code: '69002', city: 'Lyon', country_code: 'FR', complete: true };
const configuration = (fields: Partial<TerminalConfiguration> = {}): TerminalConfiguration => ({
  account: { stripe_account_id: 'acct_1', charges_enabled: true },
  location: { id: 'tml_1' },
  shop_address: address,
  reader_count: 1,
  ...fields,
});
const status = (fields: Partial<AccountStatus> = {}): AccountStatus => ({ linked: true, account_id: 'acct_1', charges_enabled: true, details_submitted: true, billing_customer_missing: false, ...fields });

test.for([
  ['all set', configuration(), status(), [true, true, true], [false, false, false]],
  ['charges not enabled', configuration(), status({ charges_enabled: false }), [false, true, true], [false, false, false]],
  ['the billing customer missing', configuration(), status({ billing_customer_missing: true }), [false, true, true], [false, false, false]],
  ['no account yet', configuration({ account: null, location: null, reader_count: 0 }), null, [false, false, false], [false, true, true]],
  ['no shop address', configuration({ shop_address: { ...address, city: null, complete: false }, reader_count: 0 }), status(), [true, true, false], [false, false, true]],
] as const)('with %s the steps read done %j, locked %j', ([, config, account, done, locked]) => {
  const steps = terminalSteps(config, account);
  expect(steps.map((step) => step.done)).toEqual(done);
  expect(steps.map((step) => step.locked)).toEqual(locked);
  expect(stepsDone(steps)).toBe(done.filter(Boolean).length);
});

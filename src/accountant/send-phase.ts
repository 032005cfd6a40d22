import type { AccountantSettings, StagedFile } from './accountant.api.ts';

export type SendPhase = 'settings_failed' | 'no_address' | 'all_undeliverable' | 'stage_failed' | 'preparing' | 'ready';

export interface SendInputs {
  settings: AccountantSettings | 'loading' | 'failed';
  staged: StagedFile | 'pending' | 'failed';
}

/** Where the send stands: the first of the phases, in this order, that applies. */
export function sendPhase({ settings, staged }: SendInputs): SendPhase {
  if (settings === 'failed') return 'settings_failed';
  if (settings !== 'loading') {
    if (settings.addresses.length === 0) return 'no_address';
    if (settings.addresses.every((address) => address.undeliverable)) return 'all_undeliverable';
  }
  if (staged === 'failed') return 'stage_failed';
  if (settings === 'loading' || staged === 'pending') return 'preparing';
  return 'ready';
}

import type { AttestationState } from '@tarvo/caisse-core';
import { isOwner } from '../permissions/permissions.ts';
import { callService } from '../services/remote-call.ts';

/** A shop waits for a signature where one is required and none stands. */
export const attestationWaiting = (state: AttestationState): boolean =>
  state.requirement === 'required' && (state.status === 'to_sign' || state.status === 'outdated');

/** The settings alert "Attestation à signer", for the owners who alone may sign. */
export const attestationAlertSource = {
  labelKey: 'nav.settings_alert',
  key: 'attestationAlert',
  concerns: isOwner,
  waiting: async () => attestationWaiting(await callService<AttestationState>('/attestation')),
} as const;

import { pushToast } from '../components';
import { keyFor } from '../errors/code-table.ts';
import { operatorKeypadErrors } from '../errors/shell-tables.ts';
import { callService } from '../services/remote-call.ts';
import { adoptOperator, signOut, type Operator } from '../services/session.service.ts';
import { forgetRegisterIdentity } from '../services/stored-identity.ts';
import { errorMessage } from '../errors/code-table.ts';
import { fullName } from './tile-name.ts';

export type CredentialKind = 'handover' | 'register';

export interface KeypadOperator extends Operator {
  avatar_hue: number;
  role: 'owner' | 'operator';
}

const STALE_CODES = new Set(['HANDOVER_NOT_THIS_TILL', 'HANDOVER_TOKEN_SCOPE']);

export function isStaleCredential(error: unknown): boolean {
  return STALE_CODES.has(errorMessage(error));
}

/** The keypad's credential no longer opens this till: a register one is forgotten, then sign-out. */
export function dropStaleCredential(kind: CredentialKind): Promise<void> {
  if (kind === 'register') forgetRegisterIdentity();
  return signOut();
}

/** Sends a full code; the operator's session replaces the lock. Rejects with the text to show. */
export async function switchOperator(
  credential: { kind: CredentialKind; token: string },
  pin: string,
  userId: string | null,
  translate: (key: string, values?: Record<string, string>) => string,
): Promise<void> {
  try {
    const reply = await callService<{ access_token: string; locale: string; operator: KeypadOperator }>('/operators/switch', {
      body: userId ? { pin, user_id: userId } : { pin },
      bearer: credential.token,
    });
    adoptOperator(reply);
    pushToast({ message: translate('operator.switched', { name: fullName(reply.operator) }), tone: 'positive' });
  } catch (error) {
    if (isStaleCredential(error)) void dropStaleCredential(credential.kind);
    throw new Error(translate(keyFor(operatorKeypadErrors, error)));
  }
}

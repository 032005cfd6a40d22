/**
 * Errors raised by callers of the remote service for a non-2xx answer: the body's `message`
 * when it is a string, else the body text, else `HTTP` and the status.
 */
export type StatusWording = 'blank' | 'underscore';

export async function errorFromResponse(response: Response, wording: StatusWording = 'blank'): Promise<Error> {
  const text = await response.text().catch(() => '');
  let message: unknown;
  try {
    message = (JSON.parse(text) as { message?: unknown } | null)?.message;
  } catch {
    message = undefined;
  }
  if (typeof message === 'string') return new Error(message);
  if (text) return new Error(text);
  return new Error(wording === 'blank' ? `HTTP ${response.status}` : `HTTP_${response.status}`);
}

/** Another computer holds the register: the take-over confirmation needs when it was last seen. */
export class RegisterInUseError extends Error {
  constructor(readonly lastSeenAt: string | null) {
    super('TERMINAL_IN_USE');
    this.name = 'RegisterInUseError';
  }
}

export class ResidentRestoreRefusedError extends Error {
  constructor(
    readonly status: number,
    message: string,
  ) {
    super(message);
    this.name = 'ResidentRestoreRefusedError';
  }
}

export interface OwnedShop {
  id: string;
  name: string;
}

export class OwnerDeletionRefusalError extends Error {
  constructor(readonly shops: readonly OwnedShop[]) {
    super('OWNER_DELETION_REQUIRES_SUPPORT');
    this.name = 'OwnerDeletionRefusalError';
  }
}

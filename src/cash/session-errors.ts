import { keyFor, type CodeTable } from '../errors/code-table.ts';
import { sharedErrorRows } from '../errors/shared-errors.ts';

/** Refusals of the session calls, before the shop-wide ones; anything else is the generic text. */
export const sessionErrors: CodeTable = {
  match: 'contains',
  defaultKey: 'session.error_message',
  rows: [
    { code: 'NO_TERMINAL_ENROLLED', key: 'session.error_no_terminal' },
    { code: 'TERMINAL_NOT_FOUND', key: 'session.error_terminal_unknown' },
    { code: 'SESSION_ALREADY_OPEN', key: 'session.error_already_open' },
    { code: 'NO_OPEN_SESSION', key: 'session.error_no_open_session' },
    { code: 'SESSION_ALREADY_CLOSED', key: 'session.error_no_open_session' },
    { code: 'INVALID_FLOAT', key: 'session.error_invalid_amount' },
    { code: 'INVALID_COUNT', key: 'session.error_invalid_amount' },
    { code: 'INVALID_CARD_COUNT', key: 'session.error_invalid_amount' },
    { code: 'VARIANCE_COMMENT_REQUIRED', key: 'session.reason_comment_required' },
    { code: 'PERMISSION_DENIED', key: 'session.error_permission' },
    ...sharedErrorRows,
  ],
};

export const sessionErrorKey = (error: unknown) => keyFor(sessionErrors, error);

export const isStaleRefusal = (error: unknown) => error instanceof Error && error.message.includes('SESSION_STALE_NOT_ACKNOWLEDGED');

import type { CodeTable } from './code-table.ts';

/** E-mail sign-in and the re-authentication dialog. */
export const signInErrors: CodeTable = {
  match: 'exact',
  defaultKey: 'auth.wrong_credentials',
  rows: [
    { code: 'ACCOUNT_DISABLED', key: 'auth.account_disabled' },
    { code: 'NOT_MEMBER_OF_ESTABLISHMENT', key: 'auth.not_member_here' },
    { code: 'LOGIN_RATE_LIMITED', key: 'auth.rate_limited' },
  ],
};

export const firstSignInErrors: CodeTable = {
  match: 'exact',
  defaultKey: 'first_login.invitation_invalid',
  rows: [
    { code: 'INVITATION_LOCKED', key: 'first_login.invitation_locked' },
    { code: 'WEAK_PASSWORD', key: 'first_login.password_too_short' },
    { code: 'FIRST_NAME_REQUIRED', key: 'first_login.first_name_required' },
  ],
};

export const passwordResetErrors: CodeTable = {
  match: 'exact',
  defaultKey: 'forgot_password.reset_invalid',
  rows: [
    { code: 'PASSWORD_RESET_LOCKED', key: 'forgot_password.reset_locked' },
    { code: 'WEAK_PASSWORD', key: 'first_login.password_too_short' },
  ],
};

export const establishmentPickErrors: CodeTable = {
  match: 'exact',
  defaultKey: 'shop.pick_failed',
  rows: [{ code: 'NOT_MEMBER_OF_ESTABLISHMENT', key: 'shop.not_member' }],
};

/**
 * Operator keypad and lock screen. `HANDOVER_NOT_THIS_TILL` and `HANDOVER_TOKEN_SCOPE` show the
 * default: the keypad treats them as a stale till credential.
 */
export const operatorKeypadErrors: CodeTable = {
  match: 'exact',
  defaultKey: 'operator.pin_invalid',
  rows: [
    { code: 'ESTABLISHMENT_INACTIVE', key: 'operator.shop_locked', match: 'contains' },
    { code: 'PIN_LOCKED_SHOP', key: 'operator.pin_locked_shop' },
    { code: 'PIN_LOCKED', key: 'operator.pin_locked' },
  ],
};

/** Register adoption and settings; `TERMINAL_IN_USE` opens the take-over confirmation instead. */
export const registerErrors: CodeTable = {
  match: 'exact',
  defaultKey: 'register.error_generic',
  rows: [
    { code: 'TERMINAL_CLAIM_CODE_REQUIRED', key: 'register.error_code_required' },
    { code: 'TERMINAL_CLAIM_INVALID', key: 'register.error_code_invalid' },
    { code: 'TERMINAL_NOT_ACTIVE', key: 'register.error_not_active' },
    { code: 'TERMINAL_NOT_FOUND', key: 'register.error_not_found' },
    { code: 'TERMINAL_HAS_OPEN_SESSION', key: 'register.error_has_open_session' },
  ],
};

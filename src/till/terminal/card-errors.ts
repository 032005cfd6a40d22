// From a terminal payment's refusal or failure code to the text the cashier reads.

import { keyFor, type CodeRow, type CodeTable } from '../../errors/code-table.ts';

const rows = (key: string, ...codes: string[]): CodeRow[] => codes.map((code) => ({ code, key }));

const cardPaymentTable: CodeTable = {
  match: 'prefix',
  defaultKey: 'stripe.pay_error_generic',
  rows: [
    ...rows('stripe.pay_error_declined', 'STRIPE_CARD_DECLINED'),
    ...rows('stripe.pay_error_reader_offline', 'STRIPE_READER_OFFLINE'),
    ...rows('stripe.pay_error_reader_busy', 'STRIPE_READER_BUSY'),
    ...rows('stripe.pay_error_reader_fault', 'STRIPE_READER_FAULT'),
    ...rows('stripe.pay_error_connection', 'STRIPE_CONNECTION_FAILED', 'STRIPE_RATE_LIMITED', 'STRIPE_API_ERROR'),
    // The service itself out of reach (`UnreachableError`).
    ...rows('stripe.pay_error_connection', 'NETWORK', 'TIMEOUT'),
    ...rows('stripe.pay_error_not_configured', 'STRIPE_AUTH_FAILED', 'STRIPE_PERMISSION_DENIED', 'STRIPE_SECRET_KEY_MISSING', 'STRIPE_NOT_CONFIGURED', 'NO_TARVO_LINK'),
    ...rows('stripe.pay_error_no_reader', 'READER_NOT_CONFIGURED'),
    ...rows('stripe.pay_error_reader_taken', 'READER_BUSY'),
    ...rows('stripe.pay_error_reader_not_found', 'READER_NOT_FOUND'),
    ...rows('stripe.pay_error_reader_choice', 'READER_CHOICE_REQUIRED'),
    ...rows('stripe.pay_error_amount_below_fee', 'CARD_AMOUNT_BELOW_FEE'),
    ...rows('stripe.pay_error_billing_customer_missing', 'PAYOUTS_BILLING_CUSTOMER_MISSING'),
    ...rows('stripe.pay_error_account_not_adopted', 'PAYOUTS_ACCOUNT_NOT_ADOPTED'),
    ...rows('stripe.pay_error_not_this_till', 'CARD_PAYMENT_NOT_THIS_TILL'),
    ...rows('stripe.pay_error_already_capturing', 'CARD_PAYMENT_ALREADY_CAPTURING'),
    ...rows('stripe.pay_error_charges_disabled', 'STRIPE_CHARGES_DISABLED'),
    ...rows('stripe.pay_error_card_payments_inactive', 'STRIPE_CARD_PAYMENTS_INACTIVE'),
    ...rows('stripe.pay_error_refund_unknown', 'STRIPE_REFUND_OUTCOME_UNKNOWN'),
    ...rows('stripe.pay_error_currency_mismatch', 'STRIPE_PI_CURRENCY_MISMATCH'),
    ...rows('stripe.pay_error_mode_mismatch', 'STRIPE_PI_MODE_MISMATCH'),
    ...rows('stripe.pay_error_fee_grid', 'FEE_GRID_UNAVAILABLE'),
    ...rows('stripe.pay_error_late_voided', 'LATE_AUTHORIZATION_VOIDED'),
    ...rows('stripe.pay_error_identity', 'STRIPE_PI_IDENTITY_MISMATCH'),
    ...rows('stripe.pay_error_capture_refused', 'CAPTURE_REFUSED'),
    ...rows('stripe.pay_error_never_created', 'PAYMENT_INTENT_NEVER_CREATED'),
    ...rows('stripe.pay_error_customer_canceled', 'STRIPE_CUSTOMER_CANCELED'),
    ...rows('stripe.pay_error_reader_action_failed', 'READER_ACTION_FAILED'),
  ],
};

/** The codes after which the cashier picks a reader again, from a fresh list. */
export const READER_CHOICE_CODES: ReadonlySet<string> = new Set(['READER_BUSY', 'READER_NOT_FOUND', 'READER_CHOICE_REQUIRED', 'STRIPE_READER_OFFLINE']);

/** Codes that count as the card being declined (the refusal cue plays). */
export const DECLINE_CODES: ReadonlySet<string> = new Set(['STRIPE_CARD_DECLINED', 'CAUTION_CARD_DECLINED', 'CAUTION_CARD_AUTHENTICATION_REQUIRED']);

/** The code at the head of a message (`CODE: detail`), if it has one. */
export const codeOf = (message: string): string | null => /^[A-Z][A-Z0-9_]*(?=:|$)/.exec(message.trim())?.[0] ?? null;

export const cardErrorKey = (error: unknown): string => keyFor(cardPaymentTable, error);

/** The text key of a failure code a payment ended with, else the declined text. */
export const failureKey = (code: string | null | undefined): string => (code ? cardErrorKey(new Error(code)) : 'stripe.pay_error_declined');

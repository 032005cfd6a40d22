import { keyFor, type CodeTable } from '../../errors/code-table.ts';
import { cardErrorKey } from '../../till/terminal/card-errors.ts';

/** The settings' own refusals; the rest read as the terminal's. */
const settingsTable: CodeTable = {
  match: 'prefix',
  defaultKey: '',
  rows: [
    { code: 'SHOP_ADDRESS_INCOMPLETE', key: 'stripe.address_required' },
    { code: 'LOCATION_REQUIRED', key: 'stripe.settings_error_location' },
    { code: 'INVALID_REGISTRATION_CODE', key: 'stripe.settings_error_code' },
    { code: 'READER_ALREADY_PAIRED', key: 'stripe.settings_error_already_paired' },
    { code: 'READER_HAS_PAYMENTS', key: 'stripe.settings_error_has_payments' },
    { code: 'INVALID_READER_LABEL', key: 'stripe.settings_error_label' },
  ],
};

export const settingsErrorKey = (error: unknown): string => keyFor(settingsTable, error) || cardErrorKey(error);

export const EU_COUNTRIES: ReadonlySet<string> = new Set([
  'AT', 'BE', 'BG', 'CY', 'CZ', 'DE', 'DK', 'EE', 'ES', 'FI', 'FR', 'GR', 'HR', 'HU',
  'IE', 'IT', 'LT', 'LU', 'LV', 'MT', 'NL', 'PL', 'PT', 'RO', 'SE', 'SI', 'SK',
]);

/** Sales billed here are domestic for a French shop. */
export const DOMESTIC_COUNTRIES: ReadonlySet<string> = new Set(['FR', 'MC']);

export const FRENCH_OVERSEAS: ReadonlySet<string> = new Set([
  'GP', 'MQ', 'GF', 'RE', 'YT', 'PM', 'BL', 'MF', 'NC', 'PF', 'WF', 'TF',
]);

/** Overseas territories whose shops are run under the French profile. */
export const FRENCH_PROFILE_TERRITORIES: ReadonlySet<string> = new Set(['GP', 'MQ', 'GF', 'RE', 'YT', 'PM', 'BL', 'MF']);

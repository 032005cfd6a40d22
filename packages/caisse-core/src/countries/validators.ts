// Format and check-digit checks of company, shop and VAT numbers. They never say whether a
// number exists, only whether it could.

/** Removes blanks, full stops and hyphens. */
export function normaliseNumber(text: string): string {
  return text.replace(/[\s.\-]/g, '');
}

const digitsOf = (text: string): number[] => [...text].map(Number);
const sumOf = (values: number[]): number => values.reduce((sum, value) => sum + value, 0);

export function passesLuhn(digits: string): boolean {
  if (!/^\d+$/.test(digits)) return false;
  const sum = sumOf(
    digitsOf(digits)
      .reverse()
      .map((digit, index) => {
        if (index % 2 === 0) return digit;
        const doubled = digit * 2;
        return doubled > 9 ? doubled - 9 : doubled;
      }),
  );
  return sum % 10 === 0;
}

function weightedSum(digits: string, weights: readonly number[]): number {
  return sumOf(weights.map((weight, index) => weight * Number(digits[index])));
}

// France

export function isValidSiren(text: string): boolean {
  const siren = normaliseNumber(text);
  return /^\d{9}$/.test(siren) && passesLuhn(siren);
}

export function isValidSiret(text: string): boolean {
  const siret = normaliseNumber(text);
  if (!/^\d{14}$/.test(siret)) return false;
  // La Poste's establishments are numbered outside the Luhn rule.
  if (siret.startsWith('356000000')) return sumOf(digitsOf(siret)) % 5 === 0 || passesLuhn(siret);
  return passesLuhn(siret);
}

/** The two-digit key of a French VAT number. */
export function frenchVatKey(siren: string): string {
  const remainder = Number(BigInt(siren) % 97n);
  return String((12 + 3 * remainder) % 97).padStart(2, '0');
}

/** FR + key + SIREN for a valid SIREN, else null. */
export function frenchVatNumberFrom(registrationNumber: string): string | null {
  const siren = normaliseNumber(registrationNumber);
  return isValidSiren(siren) ? `FR${frenchVatKey(siren)}${siren}` : null;
}

/** A SIREN as it is read out: three groups of three digits. */
export function formatSiren(text: string): string {
  const siren = normaliseNumber(text);
  return /^\d{9}$/.test(siren) ? siren.replace(/(\d{3})(?=\d)/g, '$1 ') : text;
}

export function isValidFrenchVat(text: string): boolean {
  const match = /^FR([0-9A-Z]{2})(\d{9})$/.exec(normaliseNumber(text).toUpperCase());
  if (!match) return false;
  const [, key = '', siren = ''] = match;
  const unnumbered = siren.startsWith('000');
  if (!unnumbered && !passesLuhn(siren)) return false;
  if (/^\d{2}$/.test(key)) return key === frenchVatKey(siren);
  return !unnumbered;
}

// Belgium

/** The ten-digit enterprise number, a nine-digit one read with a leading 0, or null. */
function belgianEnterpriseDigits(text: string): string | null {
  let digits = normaliseNumber(text).toUpperCase();
  if (digits.startsWith('BE')) digits = digits.slice(2);
  if (/^\d{9}$/.test(digits)) digits = `0${digits}`;
  return /^[01]\d{9}$/.test(digits) ? digits : null;
}

export function isValidBelgianEnterprise(text: string): boolean {
  const digits = belgianEnterpriseDigits(text);
  if (digits === null) return false;
  return 97 - (Number(digits.slice(0, 8)) % 97) === Number(digits.slice(8));
}

export function isValidBelgianVat(text: string): boolean {
  return normaliseNumber(text).toUpperCase().startsWith('BE') && isValidBelgianEnterprise(text);
}

// Other countries

export function isValidDutchKvk(text: string): boolean {
  return /^\d{8}$/.test(normaliseNumber(text));
}

export function isValidDutchVat(text: string): boolean {
  return /^NL\d{9}B\d{2}$/.test(normaliseNumber(text).toUpperCase());
}

export function isValidLuxembourgVat(text: string): boolean {
  const match = /^LU(\d{6})(\d{2})$/.exec(normaliseNumber(text).toUpperCase());
  return match !== null && Number(match[1]) % 89 === Number(match[2]);
}

export function isValidSwissUid(text: string, allowVatSuffix = false): boolean {
  const pattern = allowVatSuffix ? /^CHE(\d{9})(MWST|TVA|IVA)?$/ : /^CHE(\d{9})$/;
  const digits = pattern.exec(normaliseNumber(text).toUpperCase())?.[1];
  if (digits === undefined) return false;
  const check = 11 - (weightedSum(digits, [5, 4, 3, 2, 7, 6, 5, 4]) % 11);
  if (check === 10) return false;
  return (check === 11 ? 0 : check) === Number(digits[8]);
}

export function isValidSwissVat(text: string): boolean {
  return isValidSwissUid(text, true);
}

/** ISO 7064 mod 11,10 over the first eight digits. */
export function isValidGermanVat(text: string): boolean {
  const digits = /^DE(\d{9})$/.exec(normaliseNumber(text).toUpperCase())?.[1];
  if (digits === undefined) return false;
  let product = 10;
  for (const digit of digitsOf(digits.slice(0, 8))) {
    const sum = (digit + product) % 10;
    product = (2 * (sum === 0 ? 10 : sum)) % 11;
  }
  return (11 - product) % 10 === Number(digits[8]);
}

export function isValidAustrianVat(text: string): boolean {
  return /^ATU\d{8}$/.test(normaliseNumber(text).toUpperCase());
}

export function isValidItalianVat(text: string): boolean {
  const digits = /^IT(\d{11})$/.exec(normaliseNumber(text).toUpperCase())?.[1];
  return digits !== undefined && passesLuhn(digits);
}

export function isValidSpanishVat(text: string): boolean {
  return /^ES[A-Z0-9]\d{7}[A-Z0-9]$/.test(normaliseNumber(text).toUpperCase());
}

function checkedPrefixedDigits(text: string, prefix: string, prefixRequired: boolean, length: number): string | null {
  let value = normaliseNumber(text).toUpperCase();
  if (value.startsWith(prefix)) value = value.slice(prefix.length);
  else if (prefixRequired) return null;
  return new RegExp(`^\\d{${length}}$`).test(value) ? value : null;
}

export function isValidPolishNip(text: string, prefixRequired = false): boolean {
  const digits = checkedPrefixedDigits(text, 'PL', prefixRequired, 10);
  if (digits === null) return false;
  const check = weightedSum(digits, [6, 5, 7, 2, 3, 4, 5, 6, 7]) % 11;
  return check !== 10 && check === Number(digits[9]);
}

export function isValidPolishVat(text: string): boolean {
  return isValidPolishNip(text, true);
}

export function isValidPortugueseNif(text: string, prefixRequired = false): boolean {
  const digits = checkedPrefixedDigits(text, 'PT', prefixRequired, 9);
  if (digits === null) return false;
  const remainder = weightedSum(digits, [9, 8, 7, 6, 5, 4, 3, 2]) % 11;
  return (remainder < 2 ? 0 : 11 - remainder) === Number(digits[8]);
}

export function isValidPortugueseVat(text: string): boolean {
  return isValidPortugueseNif(text, true);
}

export function isValidBritishVat(text: string): boolean {
  return /^(?:(?:GB|XI)(?:\d{9}|\d{12}|GD\d{3}|HA\d{3}))$/.test(normaliseNumber(text).toUpperCase());
}

/** Any country's VAT number as far as its shape goes. */
export function isPlausibleVat(text: string): boolean {
  const value = normaliseNumber(text).toUpperCase();
  if (value.startsWith('FR')) return /^FR[A-Z0-9]{11}$/.test(value);
  return /^CHE[A-Z0-9]{2,13}$/.test(value) || /^[A-Z]{2}[A-Z0-9]{2,13}$/.test(value);
}

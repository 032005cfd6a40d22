/** Rules of a numeric field. `min` and `max` bound stepping only; the screen checks typed values. */
export interface NumericRules {
  decimals?: number;
  allowNegative?: boolean;
  /** A typed value above this is refused and the previous text stays. */
  refuseAbove?: number;
  min?: number;
  max?: number;
  step?: number;
}

/** What a typed text becomes in the field: only digits, one separator, the allowed decimals. */
export function acceptTyped(typed: string, previous: string, rules: NumericRules): string {
  const decimals = rules.decimals ?? 0;
  const negative = rules.allowNegative === true && typed.trimStart().startsWith('-');
  let whole = '';
  let separator = '';
  let fraction = '';
  for (const char of typed) {
    if (char >= '0' && char <= '9') {
      if (separator) {
        if (fraction.length < decimals) fraction += char;
      } else {
        whole += char;
      }
    } else if ((char === '.' || char === ',') && !separator && decimals > 0) {
      separator = char;
    }
  }
  const text = `${negative ? '-' : ''}${whole}${separator}${fraction}`;
  const value = readNumeric(text);
  if (rules.refuseAbove !== undefined && value !== null && value > rules.refuseAbove) return previous;
  return text;
}

/** The number a field holds; nothing for an empty text, "-" or ".". */
export function readNumeric(text: string): number | null {
  const normalised = text.trim().replace(',', '.');
  if (normalised === '' || normalised === '-' || normalised === '.' || normalised === '-.') return null;
  const value = Number(normalised);
  return Number.isFinite(value) ? value : null;
}

/** A number written with a decimal comma and no trailing zeros. */
export function formatNumeric(value: number): string {
  const rounded = Number(value.toFixed(10));
  return String(Object.is(rounded, -0) ? 0 : rounded).replace('.', ',');
}

/** The text after one press of the up (+1) or down (-1) arrow or stepper. */
export function stepNumeric(text: string, direction: 1 | -1, rules: NumericRules): string {
  const step = rules.step ?? 1;
  const current = readNumeric(text);
  let next: number;
  if (current === null) {
    next = rules.min ?? step * direction;
  } else {
    next = current + step * direction;
    if (rules.min !== undefined) next = Math.max(rules.min, next);
    if (rules.max !== undefined) next = Math.min(rules.max, next);
  }
  return formatNumeric(next);
}

/** A stepper is offered only when pressing it changes the value. */
export function canStep(text: string, direction: 1 | -1, rules: NumericRules): boolean {
  const current = readNumeric(text);
  return current === null || readNumeric(stepNumeric(text, direction, rules)) !== current;
}

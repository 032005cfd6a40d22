import { z } from 'zod';
import { isCurrencyCode } from '../money/currencies.ts';

// Every field check carries exactly one upper-case code, whatever check fails (type, integer,
// bounds, pattern); the first issue's message is that code, which the error-text table reads.

const DAY = /^(\d{4})-(\d{2})-(\d{2})$/;
const INSTANT = /^\d{4}-\d{2}-\d{2}(?:T\d{2}:\d{2}(?::\d{2}(?:\.\d+)?)?(?:Z|[+-]\d{2}:?\d{2})?)?$/;
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

/** Days since 1970-01-01 of a real calendar day, or null. */
export function dayNumber(text: string): number | null {
  const match = DAY.exec(text);
  if (!match) return null;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const date = new Date(Date.UTC(year, month - 1, day));
  if (date.getUTCFullYear() !== year || date.getUTCMonth() !== month - 1 || date.getUTCDate() !== day) return null;
  return date.getTime() / 86_400_000;
}

export const codedDay = (code: string) =>
  z.string({ error: code }).refine((text) => dayNumber(text) !== null, { error: code });

export const codedInstant = (code: string) =>
  z
    .string({ error: code })
    .regex(INSTANT, { error: code })
    .refine((text) => dayNumber(text.slice(0, 10)) !== null, { error: code });

export const codedUuid = (code: string) => z.string({ error: code }).regex(UUID, { error: code });

export const codedCents = (code: string, sign: 'positive' | 'non_negative' | 'any' = 'any') => {
  const integer = z.number({ error: code }).int({ error: code });
  if (sign === 'positive') return integer.positive({ error: code });
  if (sign === 'non_negative') return integer.nonnegative({ error: code });
  return integer;
};

export const currencyCodeField = () =>
  z.string({ error: 'INVALID_CURRENCY' }).refine(isCurrencyCode, { error: 'INVALID_CURRENCY' });

export const MAX_PERIOD_DAYS = 1100;

/** `from_day` and `to_day` spanning 1 to 1100 days inclusive; every failure is INVALID_PERIOD. */
export const periodFields = () =>
  z
    .object({ from_day: codedDay('INVALID_PERIOD'), to_day: codedDay('INVALID_PERIOD') })
    .refine(
      ({ from_day, to_day }) => {
        const span = (dayNumber(to_day) ?? 0) - (dayNumber(from_day) ?? 0) + 1;
        return span >= 1 && span <= MAX_PERIOD_DAYS;
      },
      { error: 'INVALID_PERIOD', path: ['to_day'] },
    );

/** The code of a failed check, as the interface and the service report it. */
export function firstErrorCode(result: z.ZodSafeParseResult<unknown>): string | null {
  return result.success ? null : (result.error.issues[0]?.message ?? 'INVALID_REQUEST');
}

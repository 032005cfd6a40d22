// What the chart of accounts accepts: the journal settings and a section's chosen accounts.

import { z } from 'zod';

export const ACCOUNTING_MAPPING_SECTIONS = ['category', 'settlement', 'vat', 'exempt_revenue'] as const;
export type AccountingMappingSection = (typeof ACCOUNTING_MAPPING_SECTIONS)[number];

/** Account numbers as accounting software takes them: letters and digits, no blanks or signs, at most 32. */
export const ACCOUNTING_ACCOUNT = /^[0-9A-Za-z]{1,32}$/;
const CONTROL = /\p{Cc}/u;

const text = (code: string, max: number) =>
  z
    .string({ message: code })
    .trim()
    .min(1, code)
    .max(max, code)
    .refine((value) => !CONTROL.test(value), code);
const account = (code: string) => z.string({ message: code }).trim().regex(ACCOUNTING_ACCOUNT, code);

export const accountingSettingsBody = z
  .object({
    journal_code: text('INVALID_JOURNAL_CODE', 16),
    journal_label: text('INVALID_JOURNAL_LABEL', 60),
    default_revenue_account: account('INVALID_DEFAULT_REVENUE_ACCOUNT'),
  })
  .strict();
export type AccountingSettingsBody = z.infer<typeof accountingSettingsBody>;

/** A section's rows; only rows with an account are sent, the others keep their suggestion. */
export const accountingSectionBody = z
  .object({
    rows: z
      .array(
        z.object({
          key: z.string({ message: 'INVALID_ACCOUNTING_KEY' }),
          account: account('INVALID_ACCOUNTING_ACCOUNT'),
          label: z.string({ message: 'INVALID_ACCOUNTING_LABEL' }).trim().max(60, 'INVALID_ACCOUNTING_LABEL').nullish(),
        }),
        { message: 'INVALID_ACCOUNTING_ROWS' },
      )
      .max(500, 'INVALID_ACCOUNTING_ROWS'),
  })
  .strict();
export type AccountingSectionBody = z.infer<typeof accountingSectionBody>;

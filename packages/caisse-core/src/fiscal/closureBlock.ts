import { z } from 'zod';
import { VAT_TREATMENTS } from '../vat/vocabulary.ts';

// The `fiscal` block a sealed closure entry carries: the period's totals as the service sealed
// them. Read back from the journal, it is taken whole or not at all: a block with one malformed
// part gives nothing, so that no screen shows figures that add up to something else.

const cents = z.number().int();
const treatment = z.enum(VAT_TREATMENTS);

const rateRow = z.object({
  vat_rate: z.number().finite(),
  vat_scheme: z.literal('margin').optional(),
  vat_treatment: treatment.optional(),
  ht_cents: cents,
  vat_cents: cents,
  ttc_cents: cents,
});

const accountRow = z.object({
  account: z.string().min(1),
  vat_rate: z.number().finite(),
  vat_treatment: treatment.optional(),
  ht_cents: cents,
  vat_cents: cents,
  ttc_cents: cents,
});

const settlementRow = z.object({ method: z.string().min(1), amount_cents: cents });

const closureFiscalBlockSchema = z.object({
  net_ttc_cents: cents,
  gross_sales_ttc_cents: cents,
  refunds_ttc_cents: cents,
  ticket_count: cents,
  refund_count: cents,
  unclassified_ttc_cents: cents,
  eco_part_ttc_cents: cents.default(0),
  stored_value_issued_cents: cents.optional(),
  vat_by_rate: z.array(rateRow),
  accounts: z.array(accountRow),
  settlements: z.array(settlementRow),
  scheme_breakdown: z.record(z.string().min(1), cents).optional(),
});

export type ClosureFiscalBlock = z.infer<typeof closureFiscalBlockSchema>;

/** The block when every part of it is well formed, else null. */
export function readClosureFiscalBlock(value: unknown): ClosureFiscalBlock | null {
  const parsed = closureFiscalBlockSchema.safeParse(value);
  return parsed.success ? parsed.data : null;
}

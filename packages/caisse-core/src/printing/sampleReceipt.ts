// The receipt the printer settings print as a test and show as a preview: the shop's real header
// and mentions around two sample lines.
import { territoryVatOf } from '../countries/lookup.ts';
import { paymentMethodLabel, type DocumentLanguage } from '../payments/labels.ts';
import { splitTtc } from '../vat/split.ts';
import type { VatBreakdownRow } from '../vat/vatSummary.ts';
import { documentContextOf, legalIdentityOf, type CompanyIdentity, type EstablishmentLegal } from './documentContext.ts';
import { printDate, printTime } from './documentFormat.ts';
import type { PaperGeometry } from './paper.ts';
import type { PrintRow } from './printRow.ts';
import { receiptLayout, type ReceiptLine } from './receiptLayout.ts';
import { headerNameOf, legalMentionsOf } from './shopHeader.ts';

export type SampleLineKey = 'legal.preview_sample_article' | 'legal.preview_sample_service';

export interface SampleReceiptInput {
  readonly company: CompanyIdentity | null;
  readonly establishmentLegal: EstablishmentLegal | null;
  /** The shop's document language and time zone (GET /establishments/me/locale). */
  readonly localeSettings: { readonly locale?: string | null; readonly timezone?: string | null } | null;
  readonly currency?: string | null;
  readonly receiptFooter: string;
  readonly showOperator: boolean;
  readonly operatorFirstName: string | null;
  readonly hasLogo: boolean;
  readonly paper: PaperGeometry;
  /** The sample lines' names in the document language. */
  readonly translate: (key: SampleLineKey, language: DocumentLanguage) => string;
  readonly now?: Date;
}

export const SAMPLE_RECEIPT_NUMBER = 'RCT-000128';
export const SAMPLE_LICENCE_NUMBER = 'TVC-000001';

/** The sample receipt, or null when the shop has neither a name nor a mention to show yet. */
export function sampleReceipt(input: SampleReceiptInput): PrintRow[] | null {
  const establishment = input.establishmentLegal;
  const ctx = documentContextOf({
    legalCountryCode: establishment?.legal_country_code,
    documentLocale: input.localeSettings?.locale,
    timezone: input.localeSettings?.timezone,
    currency: input.currency,
  });
  const legal = legalIdentityOf(input.company, establishment, {
    receiptFooter: input.receiptFooter,
    operatorFirstName: input.showOperator ? input.operatorFirstName : null,
    documentLocale: ctx.locale,
  });
  if (!headerNameOf(legal) && legalMentionsOf(ctx, legal, { hasMarginLine: false, treatment: null }).length === 0) return null;

  // The territory's own rates: a shop in Guyane, which levies no VAT, shows none.
  const [firstRate = 0, secondRate = firstRate] = territoryVatOf(ctx.legalCountryCode || ctx.profile.code).previewRates;
  const line = (key: SampleLineKey, quantity: number, unit: number, rate: number): ReceiptLine => ({
    product_name: input.translate(key, ctx.locale),
    quantity,
    unit_ttc_cents: unit,
    vat_rate: rate,
  });
  const lines = [line('legal.preview_sample_article', 1, 2400, firstRate), line('legal.preview_sample_service', 2, 1500, secondRate)];
  const breakdown = new Map<number, VatBreakdownRow>();
  for (const sampleLine of lines) {
    const split = splitTtc(sampleLine.unit_ttc_cents * sampleLine.quantity, sampleLine.vat_rate, ctx.currency);
    const row = breakdown.get(sampleLine.vat_rate);
    breakdown.set(sampleLine.vat_rate, {
      vat_rate: sampleLine.vat_rate,
      net_ht_cents: (row?.net_ht_cents ?? 0) + split.htCents,
      net_vat_cents: (row?.net_vat_cents ?? 0) + split.vatCents,
      net_ttc_cents: (row?.net_ttc_cents ?? 0) + split.ttcCents,
    });
  }
  const rows = [...breakdown.values()];
  const totalOf = (field: 'net_ht_cents' | 'net_vat_cents' | 'net_ttc_cents'): number => rows.reduce((total, row) => total + row[field], 0);
  const now = input.now ?? new Date();

  return receiptLayout(
    {
      ctx,
      legal,
      has_logo: input.hasLogo,
      phone: establishment?.phone ?? null,
      occurred_at_label: `${printDate(ctx, now)} ${printTime(ctx, now)}`,
      receipt_number: SAMPLE_RECEIPT_NUMBER,
      lines,
      packs: [],
      vat_breakdown: rows,
      total_ht_cents: totalOf('net_ht_cents'),
      total_vat_cents: totalOf('net_vat_cents'),
      total_ttc_cents: totalOf('net_ttc_cents'),
      adjustments: [],
      payments: [{ label: paymentMethodLabel('card', ctx.locale, 'short'), tendered_cents: totalOf('net_ttc_cents') }],
      change_cents: 0,
      licence_number: SAMPLE_LICENCE_NUMBER,
    },
    input.paper,
  );
}

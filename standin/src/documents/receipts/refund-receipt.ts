// The refund receipt: what a refund of a sale gave back, line by line, and how the money went back
// (its legs, the credit note it issued named by its masked code), under the shop's identity.

import {
  appendShopHeader,
  documentContextOf,
  legalIdentityOf,
  maskedStoredValueCode,
  paymentMethodLabel,
  printAmount,
  printDate,
  printedReceiptNumber,
  printLength,
  printNumber,
  printTime,
  RECEIPT_LABELS,
  ReceiptRowBuilder,
  wrap,
  pad,
  alignRight,
  widest,
  type DocumentContext,
  type DocumentLanguage,
  type PaperGeometry,
  type PrintRow,
} from '@tarvo/caisse-core';
import type { Db } from '../../db/database.ts';
import { ApiError } from '../../http/errors.ts';
import { withCurrentLegs } from '../../refunds/leg-corrections.ts';
import type { SealedLeg } from '../../refunds/legs.ts';
import { companyIdentityOf, establishmentLegalOf, establishmentLocaleOf } from '../../routes/legal-identity.ts';
import { shopCurrency } from '../../sales/record-sale.ts';
import { trainingOf } from './sale-receipt.ts';

const LABELS: Readonly<Record<DocumentLanguage, { title: string; origin: string; creditNote: string }>> = {
  fr: { title: 'REMBOURSEMENT', origin: "Ticket d'origine", creditNote: 'Avoir émis' },
  en: { title: 'REFUND', origin: 'Original receipt', creditNote: 'Credit note issued' },
  de: { title: 'ERSTATTUNG', origin: 'Ursprünglicher Beleg', creditNote: 'Gutschrift ausgestellt' },
  es: { title: 'REEMBOLSO', origin: 'Ticket original', creditNote: 'Vale emitido' },
  it: { title: 'RIMBORSO', origin: 'Scontrino originale', creditNote: 'Buono emesso' },
  nl: { title: 'TERUGBETALING', origin: 'Oorspronkelijke bon', creditNote: 'Tegoedbon uitgegeven' },
  pl: { title: 'ZWROT', origin: 'Paragon pierwotny', creditNote: 'Wystawiony bon' },
  pt: { title: 'REEMBOLSO', origin: 'Talão original', creditNote: 'Vale emitido' },
};

interface RefundPayload {
  refund_receipt_number: string;
  origin_sale_id: string;
  origin_receipt_number: string;
  lines: { sale_pack_id: string | null; product_name: string; variant_label: string | null; quantity: number; amount_cents: number }[];
  packs: { name: string; quantity: number; amount_cents: number }[];
  total_ttc_cents: number;
  settlement: { legs: SealedLeg[] };
  credit_note_issued: { code_last4: string } | null;
}

export interface RefundEntry {
  id: string;
  establishment_id: string;
  operator_user_id: string;
  occurred_at: string;
  payload: RefundPayload;
}

/** The refund entry with this id in this shop; one of another shop is not found, as one that does not exist. */
export function refundOfShop(db: Db, establishmentId: string, entryId: string): RefundEntry {
  const row = db
    .prepare("SELECT id, establishment_id, operator_user_id, occurred_at, payload FROM journal_entries WHERE id = ? AND establishment_id = ? AND entry_type = 'refund'")
    .get(entryId, establishmentId) as (Omit<RefundEntry, 'payload'> & { payload: string }) | undefined;
  if (!row) throw new ApiError(404, 'REFUND_NOT_FOUND');
  const payload = JSON.parse(row.payload) as RefundPayload;
  // The legs as corrected since: the receipt says where the money went in the end.
  return { ...row, payload: withCurrentLegs(db, row.id, payload) };
}

function legLabel(ctx: DocumentContext, leg: SealedLeg): string {
  switch (leg.method) {
    case 'card':
      return leg.last4 ? `${paymentMethodLabel('card', ctx.locale)} •••• ${leg.last4}` : paymentMethodLabel('card', ctx.locale);
    case 'card_manual':
      return paymentMethodLabel('card', ctx.locale);
    case 'tender_manual':
      return leg.payment_scheme;
    case 'trade_in_return':
      return paymentMethodLabel('trade_in', ctx.locale);
    case 'stored_value_restore':
      return leg.code_last4 ? `${paymentMethodLabel(leg.kind, ctx.locale)} ${maskedStoredValueCode(leg.kind, leg.code_last4)}` : paymentMethodLabel(leg.kind, ctx.locale);
    default:
      return paymentMethodLabel(leg.method, ctx.locale);
  }
}

export function refundReceiptRows(db: Db, refund: RefundEntry, paper: PaperGeometry): PrintRow[] {
  const shopId = refund.establishment_id;
  const company = companyIdentityOf(db, shopId);
  const legal = establishmentLegalOf(db, shopId);
  const { locale, timezone } = establishmentLocaleOf(db, shopId);
  const training = trainingOf(db, { establishment_id: shopId, operator_user_id: refund.operator_user_id, created_at: refund.occurred_at });
  const ctx = documentContextOf({ legalCountryCode: legal.legal_country_code, documentLocale: locale, timezone, currency: shopCurrency(db, shopId), training });
  const labels = RECEIPT_LABELS[ctx.locale];
  const own = LABELS[ctx.locale];
  const { payload } = refund;
  const at = new Date(refund.occurred_at);

  const builder = new ReceiptRowBuilder(ctx, paper.columns);
  builder.trainingBand();
  appendShopHeader(builder, legalIdentityOf(company, legal, { documentLocale: locale }), false, legal.phone);
  builder.thinRule();
  builder.centred(own.title, printLength(own.title) <= builder.halfColumns ? 'double' : 'bold');
  builder.thinRule();
  builder.pair(labels.date, `${printDate(ctx, at)} ${printTime(ctx, at)}`);
  builder.pair(labels.receiptNumber, printedReceiptNumber(ctx, payload.refund_receipt_number));
  builder.pair(own.origin, printedReceiptNumber(ctx, payload.origin_receipt_number));
  builder.thinRule();

  // Lines of a pack went back with their pack: the pack stands for them.
  const items = [
    ...payload.lines.filter((line) => line.sale_pack_id === null).map((line) => ({ name: line.variant_label ? `${line.product_name} - ${line.variant_label}` : line.product_name, quantity: line.quantity, cents: line.amount_cents })),
    ...payload.packs.map((pack) => ({ name: pack.name, quantity: pack.quantity, cents: pack.amount_cents })),
  ];
  const amount = (cents: number) => printAmount(ctx, -cents);
  const amountWidth = widest([...items.map((item) => amount(item.cents)), amount(-payload.total_ttc_cents)], 9);
  const nameWidth = paper.columns - amountWidth - 2;
  for (const item of items) {
    const [first = '', ...rest] = wrap(`${printNumber(ctx, item.quantity)} x ${item.name}`, nameWidth);
    builder.text(`${pad(first, nameWidth)}  ${alignRight(amount(item.cents), amountWidth)}`);
    for (const piece of rest) builder.indented(piece);
  }
  builder.thickRule();
  builder.pair(labels.total, printAmount(ctx, payload.total_ttc_cents), 'double');
  builder.thickRule();
  for (const leg of payload.settlement.legs) builder.pair(legLabel(ctx, leg), printAmount(ctx, leg.amount_cents));
  if (payload.credit_note_issued) builder.pair(own.creditNote, maskedStoredValueCode('credit_note', payload.credit_note_issued.code_last4));
  builder.trainingBand();
  return builder.rows;
}

// The slip handed over with a gift card: its amount, code, last valid day and where it is spent.
import type { DocumentContext, LegalIdentity } from './documentContext.ts';
import { printAmount, printDate, printTime } from './documentFormat.ts';
import { fillLabel, GIFT_CARD_LABELS, RECEIPT_LABELS } from './labels.ts';
import type { PaperGeometry } from './paper.ts';
import type { PrintRow } from './printRow.ts';
import { printLength } from './printText.ts';
import { printedReceiptNumber, ReceiptRowBuilder } from './rowBuilder.ts';
import { appendShopHeader, headerNameOf } from './shopHeader.ts';
import { groupStoredValueCode } from '../storedValue/storedValueCodes.ts';

export interface GiftCardSlipInput {
  readonly context: DocumentContext;
  readonly legal: LegalIdentity | null;
  readonly has_logo: boolean;
  readonly phone?: string | null;
  readonly card: {
    readonly code: string;
    readonly amount_cents: number;
    /** The instant the card stops being valid; none for a card that never expires. */
    readonly expires_at?: string | null;
  };
  readonly receipt_number: string;
  /** When the card was sold, as an instant. */
  readonly occurred_at: string;
}

/** "CC-" and twelve characters read in groups of four: CC-AB12-CD34-EF56. */
export function giftCardDisplayCode(code: string): string {
  return code.startsWith('CC-') ? groupStoredValueCode(code) : code;
}

/** Only plain printable ASCII goes into a barcode. */
const drawable = (code: string): boolean => /^[\x20-\x7e]+$/.test(code);

const validDate = (text: string | null | undefined): Date | null => {
  const date = text ? new Date(text) : null;
  return date && !Number.isNaN(date.getTime()) ? date : null;
};

export function giftCardSlipLayout(input: GiftCardSlipInput, paper: PaperGeometry): PrintRow[] {
  const ctx = input.context;
  const labels = GIFT_CARD_LABELS[ctx.locale];
  const receiptLabels = RECEIPT_LABELS[ctx.locale];
  const builder = new ReceiptRowBuilder(ctx, paper.columns);
  // Double size when the text fits half the paper, else bold across the whole width.
  const emphasised = (text: string): void => {
    if (printLength(text) <= builder.halfColumns) builder.centred(text, 'double');
    else builder.centred(text, 'bold');
  };

  builder.trainingBand();
  appendShopHeader(builder, input.legal, input.has_logo, input.phone);
  builder.thinRule();
  emphasised(labels.slipTitle);
  builder.blank();
  emphasised(printAmount(ctx, input.card.amount_cents));
  builder.blank();

  const display = giftCardDisplayCode(input.card.code);
  emphasised(display);
  if (drawable(input.card.code)) builder.barcode(input.card.code, display);

  const expiry = validDate(input.card.expires_at);
  if (expiry) {
    // A card expiring at midnight was last valid the day before.
    builder.blank().centred(fillLabel(labels.validUntil, printDate(ctx, new Date(expiry.getTime() - 1))));
  }
  const company = input.legal?.company_legal_name?.trim() || headerNameOf(input.legal);
  if (company) builder.centredWrapped(fillLabel(labels.allShops, company));

  builder.thinRule();
  const soldAt = validDate(input.occurred_at);
  if (soldAt) builder.pair(receiptLabels.date, `${printDate(ctx, soldAt)} ${printTime(ctx, soldAt)}`);
  builder.pair(receiptLabels.receiptNumber, printedReceiptNumber(ctx, input.receipt_number));
  builder.trainingBand();
  return builder.rows;
}

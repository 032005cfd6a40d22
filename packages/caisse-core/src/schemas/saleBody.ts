import { z } from 'zod';
import { tradeInSellerSchema, tradeInsWireSchema } from '../tradeIns/tradeInWire.ts';
import { VAT_TREATMENTS } from '../vat/vocabulary.ts';
import { refineMarkedUnits, unitMarkingFields } from '../engraving/saleMarkings.ts';

// The body of a sale and of its precheck, as the till sends them and the service checks them.

const cents = (code: string) => z.number({ message: code }).int(code);

/** The promo code a ticket applies: the service reads its terms from its own record. */
export const promoCodeAdjustmentSchema = z.object({ kind: z.literal('promo_code'), promo_code_id: z.string({ error: 'PROMO_CODE_NOT_FOUND' }).min(1, 'PROMO_CODE_NOT_FOUND') });

/** The fields a sale or a precheck carries for its VAT treatment. */
export const saleVatFields = {
  vat_treatment: z.enum(VAT_TREATMENTS, { message: 'INVALID_VAT_TREATMENT' }).optional(),
  vat_check_id: z.string({ message: 'INVALID_VAT_CHECK' }).max(100, 'INVALID_VAT_CHECK').nullish(),
  vat_unverified_accepted: z.boolean({ message: 'INVALID_VAT_CHECK' }).optional(),
};

// Bounds that keep every figure of a ticket a safe integer (below 2^53, about 9 × 10^15 minor
// units): 500 lines and 2,000 pack components of at most 9,999 units at 999 999,99 (plus as much
// again of a pack option's extra) stay below 5 × 10^15, and 30 payments below 7.5 × 10^15.
const MAX_QUANTITY = 9_999;
const MAX_UNIT_CENTS = 99_999_999;
const MAX_PAYMENT_CENTS = 250_000_000_000_000;
const quantity = cents('INVALID_QUANTITY').min(1, 'INVALID_QUANTITY').max(MAX_QUANTITY, 'INVALID_QUANTITY');
const unitPrice = (code: string) => cents(code).min(0, code).max(MAX_UNIT_CENTS, code);

const lineDiscount = z
  .object({ percent: z.number().min(0).max(100).optional(), amount_cents: cents('INVALID_LINE_DISCOUNT').min(0, 'INVALID_LINE_DISCOUNT').max(MAX_PAYMENT_CENTS, 'INVALID_LINE_DISCOUNT').optional() })
  .refine((discount) => (discount.percent === undefined) !== (discount.amount_cents === undefined), 'INVALID_LINE_DISCOUNT');

export const saleLineSchema = z.object({
  product_id: z.string().min(1),
  product_name: z.string().min(1).max(300),
  quantity,
  unit_ttc_cents: unitPrice('INVALID_UNIT_PRICE'),
  vat_rate: z.number().min(0).max(100),
  eco_part_unit_ttc_cents: unitPrice('INVALID_ECO_PART').optional(),
  custom_label: z.string().max(300).nullish(),
  variant_id: z.string().nullish(),
  variant_label: z.string().max(300).nullish(),
  line_discount: lineDiscount.nullish(),
  price_rule: z.object({ version_id: z.string().min(1), list_unit_ttc_cents: unitPrice('INVALID_LIST_PRICE') }).nullish(),
  manual_price: z.boolean().optional(),
  // The serialised units the line sells, one id each.
  tracked_item_ids: z.array(z.string().min(1).max(100)).max(999).optional(),
  // The gift card a line of the shop's gift-card article sells.
  stored_value: z
    .object({ expires_on: z.string().max(10).nullish(), physical_code: z.string().max(40, 'GIFT_CARD_NOT_FOUND').nullish(), customer_id: z.string().max(100).nullish() })
    .nullish(),
});
export type SaleLineBody = z.infer<typeof saleLineSchema>;

export const salePaymentSchema = z.object({
  method: z.string().min(1),
  amount_cents: cents('INVALID_PAYMENT_AMOUNT').min(-MAX_PAYMENT_CENTS, 'INVALID_PAYMENT_AMOUNT').max(MAX_PAYMENT_CENTS, 'INVALID_PAYMENT_AMOUNT'),
  payment_scheme: z.string().nullish(),
  received_cents: cents('INVALID_RECEIVED').min(0, 'INVALID_RECEIVED').max(MAX_PAYMENT_CENTS, 'INVALID_RECEIVED').nullish(),
  // The number written on a cheque, when the cashier typed it; the cheque is followed apart afterwards.
  cheque_number: z.string({ error: 'INVALID_CHEQUE_NUMBER' }).trim().max(34, { error: 'INVALID_CHEQUE_NUMBER' }).nullish(),
  // The terminal payment a `card_stripe` line stands for.
  stripe_payment_intent_id: z.string().max(100).nullish(),
  // The code of the credit note or gift card a stored-value payment spends.
  credit_note_code: z.string().max(40, 'CREDIT_NOTE_NOT_FOUND').nullish(),
  gift_card_code: z.string().max(40, 'GIFT_CARD_NOT_FOUND').nullish(),
});
export type SalePaymentBody = z.infer<typeof salePaymentSchema>;

// In a fixed-price pack the unit price is the option's list price, the weight of its share.
export const salePackChoiceSchema = z.object({
  slot_position: z.number().int().min(0),
  slot_quantity: quantity,
  product_id: z.string().min(1),
  product_name: z.string().min(1).max(300),
  variant_id: z.string().nullish(),
  variant_label: z.string().max(300).nullish(),
  unit_ttc_cents: unitPrice('INVALID_UNIT_PRICE').nullable(),
  extra_cents: cents('INVALID_PACK_EXTRA').min(-MAX_UNIT_CENTS, 'INVALID_PACK_EXTRA').max(MAX_UNIT_CENTS, 'INVALID_PACK_EXTRA').optional(),
  vat_rate: z.number().min(0).max(100),
  eco_part_unit_ttc_cents: unitPrice('INVALID_ECO_PART').optional(),
});
export type SalePackChoiceBody = z.infer<typeof salePackChoiceSchema>;

// A component's units are its slot's times the packs sold: they keep to the quantity bound too.
export const salePackSchema = z
  .object({
    pack_product_id: z.string().min(1),
    quantity,
    pricing_mode: z.enum(['components', 'fixed'], { message: 'INVALID_PACK_PRICING_MODE' }),
    pack_price_cents: unitPrice('INVALID_PACK_PRICE').optional(),
    line_discount: lineDiscount.nullish(),
    choices: z.array(salePackChoiceSchema).min(1, 'PACK_WITHOUT_SLOT').max(20),
  })
  .refine((pack) => pack.choices.every((choice) => choice.slot_quantity * pack.quantity <= MAX_QUANTITY), { message: 'INVALID_QUANTITY', path: ['quantity'] });
export type SalePackBody = z.infer<typeof salePackSchema>;

const manualDiscount = z
  .object({ kind: z.literal('manual_discount'), percent: z.number().min(0).max(100).optional(), amount_cents: cents('INVALID_DISCOUNT').min(0).max(MAX_PAYMENT_CENTS, 'INVALID_DISCOUNT').optional() })
  .refine((discount) => (discount.percent === undefined) !== (discount.amount_cents === undefined), 'INVALID_DISCOUNT');

const ticketFields = {
  lines: z.array(saleLineSchema).max(500),
  packs: z.array(salePackSchema).max(100).optional(),
  customer_id: z.string().nullish(),
  adjustments: z
    .array(z.discriminatedUnion('kind', [manualDiscount, promoCodeAdjustmentSchema], { error: 'INVALID_DISCOUNT' }))
    .max(2)
    .refine((adjustments) => new Set(adjustments.map((adjustment) => adjustment.kind)).size === adjustments.length, 'INVALID_DISCOUNT')
    .optional(),
  // The booking whose balance, or the quote whose deposit, the ticket settles.
  reservation_order_id: z.string().max(100).nullish(),
  quote_id: z.string().max(100).nullish(),
};

const tradeInFields = {
  trade_ins: tradeInsWireSchema.optional(),
  trade_in_seller: tradeInSellerSchema.optional(),
};

const noteFields = {
  note: z.string().max(2000).nullish(),
  note_is_public: z.boolean().optional(),
};

// A ticket sells at least one line or one pack.
const sellsSomething = (ticket: { lines: unknown[]; packs?: unknown[] }) => ticket.lines.length + (ticket.packs?.length ?? 0) > 0;
const nothingSold = { message: 'SALE_LINES_REQUIRED', path: ['lines'] };

// The precheck takes each pack component as a line of its own, so the shelf check sees it; only
// the ticket's own lines carry a price to check.
const componentLineSchema = z.object({
  product_id: z.string().min(1),
  variant_id: z.string().nullish(),
  quantity,
  tracked_item_ids: z.array(z.string()).max(999).optional(),
});
export type ComponentLineBody = z.infer<typeof componentLineSchema>;

export const precheckBodySchema = z
  .object({ ...ticketFields, ...tradeInFields, ...saleVatFields, ...unitMarkingFields, lines: z.array(z.union([saleLineSchema, componentLineSchema])).max(1000) })
  .refine(sellsSomething, nothingSold)
  .superRefine(refineMarkedUnits);
export type PrecheckBody = z.infer<typeof precheckBodySchema>;

// A ticket whose total is 0 (a free article, a 100 % discount) is paid by nothing.
const paymentsField = z.array(salePaymentSchema).max(30);

export const saleBodySchema = z.object({
  ...ticketFields,
  ...tradeInFields,
  ...saleVatFields,
  payments: paymentsField,
  idempotency_key: z.string().min(1).max(200),
  ...noteFields,
  ...unitMarkingFields,
})
  .refine(sellsSomething, nothingSold)
  .superRefine(refineMarkedUnits);
export type SaleBody = z.infer<typeof saleBodySchema>;

// The new sale of an exchange is recorded with the return, under the return's key; what the
// customer brings back settles it, so it takes no trade-in of its own.
export const returnReplacementSchema = z
  .object({ ...ticketFields, ...saleVatFields, payments: paymentsField, ...noteFields })
  .refine(sellsSomething, nothingSold);
export type ReturnReplacementBody = z.infer<typeof returnReplacementSchema>;

/** The new sale as the return's precheck takes it: before payment. */
export const returnPrecheckReplacementSchema = z.object({ ...ticketFields, ...saleVatFields, ...noteFields }).refine(sellsSomething, nothingSold);
export type ReturnPrecheckReplacementBody = z.infer<typeof returnPrecheckReplacementSchema>;

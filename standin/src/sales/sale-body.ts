import { z } from 'zod';

const cents = (code: string) => z.number({ message: code }).int(code);

const lineDiscount = z
  .object({ percent: z.number().min(0).max(100).optional(), amount_cents: cents('INVALID_LINE_DISCOUNT').min(0).optional() })
  .refine((discount) => (discount.percent === undefined) !== (discount.amount_cents === undefined), 'INVALID_LINE_DISCOUNT');

export const saleLineSchema = z.object({
  product_id: z.string().min(1),
  product_name: z.string().min(1).max(300),
  quantity: cents('INVALID_QUANTITY').min(1, 'INVALID_QUANTITY'),
  unit_ttc_cents: cents('INVALID_UNIT_PRICE').min(0, 'INVALID_UNIT_PRICE'),
  vat_rate: z.number().min(0).max(100),
  eco_part_unit_ttc_cents: cents('INVALID_ECO_PART').min(0).optional(),
  custom_label: z.string().max(300).nullish(),
  variant_id: z.string().nullish(),
  variant_label: z.string().max(300).nullish(),
  line_discount: lineDiscount.nullish(),
  price_rule: z.object({ version_id: z.string().min(1), list_unit_ttc_cents: cents('INVALID_LIST_PRICE').min(0) }).nullish(),
  manual_price: z.boolean().optional(),
});
export type SaleLineBody = z.infer<typeof saleLineSchema>;

export const salePaymentSchema = z.object({
  method: z.string().min(1),
  amount_cents: cents('INVALID_PAYMENT_AMOUNT'),
  payment_scheme: z.string().nullish(),
  received_cents: cents('INVALID_RECEIVED').min(0).nullish(),
});
export type SalePaymentBody = z.infer<typeof salePaymentSchema>;

// In a fixed-price pack the unit price is the option's list price, the weight of its share.
export const salePackChoiceSchema = z.object({
  slot_position: z.number().int().min(0),
  slot_quantity: cents('INVALID_QUANTITY').min(1, 'INVALID_QUANTITY'),
  product_id: z.string().min(1),
  product_name: z.string().min(1).max(300),
  variant_id: z.string().nullish(),
  variant_label: z.string().max(300).nullish(),
  unit_ttc_cents: cents('INVALID_UNIT_PRICE').min(0, 'INVALID_UNIT_PRICE').nullable(),
  extra_cents: cents('INVALID_PACK_EXTRA').optional(),
  vat_rate: z.number().min(0).max(100),
  eco_part_unit_ttc_cents: cents('INVALID_ECO_PART').min(0).optional(),
});
export type SalePackChoiceBody = z.infer<typeof salePackChoiceSchema>;

export const salePackSchema = z.object({
  pack_product_id: z.string().min(1),
  quantity: cents('INVALID_QUANTITY').min(1, 'INVALID_QUANTITY'),
  pricing_mode: z.enum(['components', 'fixed'], { message: 'INVALID_PACK_PRICING_MODE' }),
  pack_price_cents: cents('INVALID_PACK_PRICE').min(0, 'INVALID_PACK_PRICE').optional(),
  line_discount: lineDiscount.nullish(),
  choices: z.array(salePackChoiceSchema).min(1, 'PACK_WITHOUT_SLOT').max(20),
});
export type SalePackBody = z.infer<typeof salePackSchema>;

const manualDiscount = z
  .object({ kind: z.literal('manual_discount'), percent: z.number().min(0).max(100).optional(), amount_cents: cents('INVALID_DISCOUNT').min(0).optional() })
  .refine((discount) => (discount.percent === undefined) !== (discount.amount_cents === undefined), 'INVALID_DISCOUNT');

const ticketFields = {
  lines: z.array(saleLineSchema).max(500),
  packs: z.array(salePackSchema).max(100).optional(),
  customer_id: z.string().nullish(),
  adjustments: z.array(manualDiscount).max(1).optional(),
};

// A ticket sells at least one line or one pack.
const sellsSomething = (ticket: { lines: unknown[]; packs?: unknown[] }) => ticket.lines.length + (ticket.packs?.length ?? 0) > 0;
const nothingSold = { message: 'SALE_LINES_REQUIRED', path: ['lines'] };

// The precheck takes each pack component as a line of its own, so the shelf check sees it; only
// the ticket's own lines carry a price to check.
const componentLineSchema = z.object({
  product_id: z.string().min(1),
  variant_id: z.string().nullish(),
  quantity: cents('INVALID_QUANTITY').min(1, 'INVALID_QUANTITY'),
  tracked_item_ids: z.array(z.string()).max(999).optional(),
});
export type ComponentLineBody = z.infer<typeof componentLineSchema>;

export const precheckBodySchema = z
  .object({ ...ticketFields, lines: z.array(z.union([saleLineSchema, componentLineSchema])).max(1000) })
  .refine(sellsSomething, nothingSold);
export type PrecheckBody = z.infer<typeof precheckBodySchema>;

export const saleBodySchema = z.object({
  ...ticketFields,
  payments: z.array(salePaymentSchema).min(1, 'SALE_PAYMENTS_REQUIRED').max(30),
  idempotency_key: z.string().min(1).max(200),
  note: z.string().max(2000).nullish(),
  note_is_public: z.boolean().optional(),
}).refine(sellsSomething, nothingSold);
export type SaleBody = z.infer<typeof saleBodySchema>;

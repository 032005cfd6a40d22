import { z } from 'zod';
import { codedDay } from '../schemas/fields.ts';

// A trade-in as a sale carries it, and the seller the register names. Any field error of an object
// is `INVALID_TRADE_IN`; the seller's shape errors are the seller's code, and whether it is complete
// depends on the shop's country (see `sellerProblems`).

export const TRADE_IN_KINDS = [
  'bike', 'ski', 'surf', 'car', 'motorcycle', 'moped', 'scooter', 'kick_scooter', 'boat', 'garden', 'apparel', 'workshop', 'other',
] as const;
export type TradeInKind = (typeof TRADE_IN_KINDS)[number];

export const TRADE_IN_CONDITIONS = ['used', 'refurbished'] as const;
export type TradeInCondition = (typeof TRADE_IN_CONDITIONS)[number];

export const MAX_TRADE_INS = 10;
// A trade-in is worth at most what a ticket can total.
const MAX_TRADE_IN_CENTS = 99_999_999_999;

const INVALID = 'INVALID_TRADE_IN';
const text = (max: number) => z.string({ error: INVALID }).trim().max(max, { error: INVALID });
const cents = z.number({ error: INVALID }).int({ error: INVALID }).max(MAX_TRADE_IN_CENTS, { error: INVALID });

export const tradeInWireSchema = z.object(
  {
    product_id: z.string({ error: INVALID }).min(1, { error: INVALID }),
    variant_id: z.string({ error: INVALID }).min(1, { error: INVALID }).nullish(),
    serial_number: text(120).min(1, { error: INVALID }).nullish(),
    fnuci_number: text(60).min(1, { error: INVALID }).nullish(),
    condition: z.enum(TRADE_IN_CONDITIONS, { error: INVALID }),
    value_cents: cents.positive({ error: INVALID }),
    resale_price_cents: cents.nonnegative({ error: INVALID }),
    kind: z.enum(TRADE_IN_KINDS, { error: INVALID }),
    brand: text(120).nullish(),
    model: text(120).nullish(),
    attributes: z.record(z.string({ error: INVALID }).max(60, { error: INVALID }), z.union([z.string().max(200), z.number(), z.boolean()], { error: INVALID }), { error: INVALID }).nullish(),
    note: text(500).nullish(),
  },
  { error: INVALID },
);
export type TradeInWire = z.infer<typeof tradeInWireSchema>;

export const tradeInsWireSchema = z.array(tradeInWireSchema, { error: INVALID }).min(1, { error: INVALID }).max(MAX_TRADE_INS, { error: INVALID });

export const SELLER_KINDS = ['private', 'business'] as const;
export const ID_DOCUMENT_KINDS = ['national_id', 'passport', 'driving_licence', 'residence_permit', 'other'] as const;
export type IdDocumentKind = (typeof ID_DOCUMENT_KINDS)[number];

const SELLER_INVALID = 'TRADE_IN_SELLER_INCOMPLETE';
const sellerText = (max: number) => z.string({ error: SELLER_INVALID }).trim().max(max, { error: SELLER_INVALID }).nullish();

export const tradeInSellerSchema = z.object(
  {
    seller_kind: z.enum(SELLER_KINDS, { error: SELLER_INVALID }),
    full_name: sellerText(200),
    address_line: sellerText(300),
    postal_code: sellerText(20),
    city: sellerText(120),
    country_code: z.string({ error: SELLER_INVALID }).regex(/^[A-Z]{2}$/, { error: SELLER_INVALID }).nullish(),
    id_document_kind: z.enum(ID_DOCUMENT_KINDS, { error: SELLER_INVALID }).nullish(),
    id_document_number: sellerText(60),
    id_document_issued_on: codedDay(SELLER_INVALID).nullish(),
    birth_date: codedDay(SELLER_INVALID).nullish(),
    birth_place: sellerText(120),
    same_as_customer: z.boolean({ error: SELLER_INVALID }).optional(),
  },
  { error: SELLER_INVALID },
);
export type TradeInSellerWire = z.infer<typeof tradeInSellerSchema>;

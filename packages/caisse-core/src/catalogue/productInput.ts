import { z } from 'zod';
import { foldHeader } from '../text/headerFold.ts';
import { packCompositionSchema } from './packComposition.ts';

// The article as the service accepts it (create and change). Each field reports one upper-case
// code whatever check fails; the rules between fields run once every field reads well.

export const PRODUCT_TYPES = ['consumable', 'service', 'pack'] as const;
export const MAX_SUPPLIER_LINKS = 20;
export const MAX_INITIAL_UNITS = 200;
export const MAX_VARIANT_CHANNELS = 200;

const integer = (code: string, min?: number, max?: number) => {
  let field = z.number({ error: code }).int({ error: code });
  if (min !== undefined) field = field.min(min, { error: code });
  if (max !== undefined) field = field.max(max, { error: code });
  return field;
};

/** Trimmed text of at most `max` characters; an empty result is stored as null. */
export const trimmedText = (code: string, max: number) =>
  z
    .string({ error: code })
    .trim()
    .max(max, { error: code })
    .transform((text) => (text === '' ? null : text))
    .nullable();

export const brandField = () =>
  trimmedText('INVALID_BRAND', 80).refine((brand) => brand === null || foldHeader(brand) !== '', { error: 'INVALID_BRAND' });

export const vatRateField = () => z.number({ error: 'INVALID_VAT_RATE' }).min(0, { error: 'INVALID_VAT_RATE' }).max(100, { error: 'INVALID_VAT_RATE' });

export const productSupplierLinkSchema = z.object(
  {
    supplier_id: z.string({ error: 'INVALID_SUPPLIER' }).min(1, { error: 'INVALID_SUPPLIER' }),
    supplier_sku: trimmedText('INVALID_SUPPLIER_SKU', 64).optional(),
    unit_cost_cents: integer('INVALID_UNIT_COST', 0).nullable().optional(),
    is_preferred: z.boolean({ error: 'INVALID_SUPPLIER' }).optional(),
  },
  { error: 'INVALID_SUPPLIER' },
);
export type ProductSupplierLink = z.infer<typeof productSupplierLinkSchema>;

const suppliersField = () =>
  z
    .array(productSupplierLinkSchema, { error: 'INVALID_SUPPLIERS' })
    .max(MAX_SUPPLIER_LINKS, { error: 'INVALID_SUPPLIERS' })
    .superRefine((links, context) => {
      if (links.filter((link) => link.is_preferred).length > 1) context.addIssue({ code: 'custom', message: 'SUPPLIER_PREFERRED_NOT_UNIQUE' });
      else if (new Set(links.map((link) => link.supplier_id)).size !== links.length) context.addIssue({ code: 'custom', message: 'SUPPLIER_LISTED_TWICE' });
    });

const initialUnit = z.object(
  {
    serial_number: trimmedText('INVALID_INITIAL_UNITS', 80).optional(),
    fnuci_number: trimmedText('INVALID_INITIAL_UNITS', 40).optional(),
    for_sale: z.boolean({ error: 'INVALID_INITIAL_UNITS' }),
    in_fleet: z.boolean({ error: 'INVALID_INITIAL_UNITS' }),
    variant_id: z.string({ error: 'INVALID_INITIAL_UNITS' }).min(1, { error: 'INVALID_INITIAL_UNITS' }).optional(),
  },
  { error: 'INVALID_INITIAL_UNITS' },
);

const rentalCategory = z.object({ id: z.string().min(1), name: z.string().min(1) }, { error: 'INVALID_RENTAL_CATEGORY' });

/** Every field an article can carry except its type. */
const productFields = {
  name: z.string({ error: 'NAME_REQUIRED' }).trim().min(1, { error: 'NAME_REQUIRED' }),
  price_cents: integer('INVALID_PRICE', 0).nullable(),
  vat_rate: vatRateField().nullable(),
  stock_qty: integer('INVALID_STOCK_QTY', 0).nullable(),
  purchase_price_cents: integer('INVALID_PURCHASE_PRICE', 0).nullable(),
  eco_part_ttc_cents: integer('INVALID_ECO_PART', 0),
  reorder_point: integer('INVALID_REORDER_POINT', 0).nullable(),
  reorder_quantity: integer('INVALID_REORDER_QUANTITY', 1).nullable(),
  category_code: z.string({ error: 'INVALID_CATEGORY_CODE' }).min(1, { error: 'INVALID_CATEGORY_CODE' }).nullable(),
  gpc_category_id: integer('INVALID_GPC_CATEGORY', 1).nullable(),
  barcode: z.string({ error: 'INVALID_BARCODE' }).min(1, { error: 'INVALID_BARCODE' }).nullable(),
  reference: trimmedText('INVALID_REFERENCE', 64),
  brand: brandField(),
  condition: z.enum(['new', 'used', 'refurbished'], { error: 'INVALID_CONDITION' }).nullable(),
  vat_scheme: z.enum(['normal', 'margin'], { error: 'INVALID_VAT_SCHEME' }),
  model_year: integer('INVALID_MODEL_YEAR', 1900, 2100).nullable(),
  msrp_ttc_cents: integer('INVALID_MSRP', 0).nullable(),
  storage_location: trimmedText('INVALID_STORAGE_LOCATION', 80),
  expiry_kind: z.enum(['best_before', 'use_by', 'end_of_life'], { error: 'INVALID_EXPIRY_KIND' }).nullable(),
  service_life_months: integer('INVALID_SERVICE_LIFE', 1, 600).nullable(),
  internal_note: trimmedText('INVALID_INTERNAL_NOTE', 2000),
  suppliers: suppliersField(),
  variant_dimension: z.string({ error: 'INVALID_VARIANT_DIMENSION' }).min(1, { error: 'INVALID_VARIANT_DIMENSION' }).nullable(),
  labour_minutes: integer('INVALID_LABOUR_MINUTES', 1, 1440).nullable(),
  atelier_request_reason: z.enum(['reparation', 'revision', 'autre'], { error: 'INVALID_ATELIER_REASON' }).nullable(),
  engraving_required: z.boolean({ error: 'INVALID_ENGRAVING_REQUIRED' }),
  age_restriction: z.enum(['alcohol', 'tobacco', 'adult'], { error: 'INVALID_AGE_RESTRICTION' }).nullable(),
  document_mention: trimmedText('INVALID_DOCUMENT_MENTION', 500),
  handover_required: z.boolean({ error: 'INVALID_HANDOVER_REQUIRED' }),
  tracks_units: z.boolean({ error: 'INVALID_TRACKS_UNITS' }),
  initial_units: z.array(initialUnit, { error: 'INVALID_INITIAL_UNITS' }).max(MAX_INITIAL_UNITS, { error: 'INVALID_INITIAL_UNITS' }),
  pack: packCompositionSchema.nullable(),
  for_sale: z.boolean({ error: 'INVALID_CHANNELS' }),
  for_rental: z.boolean({ error: 'INVALID_CHANNELS' }),
  rental_category: rentalCategory.nullable(),
};

type Optional<T extends Record<string, z.ZodType>> = { [K in keyof T]: z.ZodOptional<T[K]> };
const optionalFields = <T extends Record<string, z.ZodType>>(shape: T) =>
  Object.fromEntries(Object.entries(shape).map(([key, field]) => [key, field.optional()])) as Optional<T>;

const { name: nameField, ...otherFields } = productFields;

export const productInputShape = z.object({
  type: z.enum(PRODUCT_TYPES, { error: 'INVALID_PRODUCT_TYPE' }),
  name: nameField,
  ...optionalFields(otherFields),
});

export type ProductInput = z.infer<typeof productInputShape>;

/** What the rules between fields read: an article's type and its fields after the change. */
export interface ProductRuleView {
  type: (typeof PRODUCT_TYPES)[number];
  vat_rate?: number | null;
  price_cents?: number | null;
  labour_minutes?: number | null;
  atelier_request_reason?: string | null;
  pack?: { pricing_mode: 'components' | 'fixed' } | null;
}

export interface FieldBreach {
  code: string;
  field: string;
}

const present = (value: unknown) => value !== undefined && value !== null;

/** The rules between an article's fields, in the order the service checks them. */
export function checkProductRules(article: ProductRuleView): FieldBreach | null {
  if (article.type !== 'service') {
    if (present(article.labour_minutes)) return { code: 'LABOUR_MINUTES_REQUIRES_SERVICE', field: 'labour_minutes' };
    if (present(article.atelier_request_reason)) return { code: 'ATELIER_REASON_REQUIRES_SERVICE', field: 'atelier_request_reason' };
  }
  if (article.type !== 'pack') {
    if (!present(article.vat_rate)) return { code: 'VAT_RATE_REQUIRED', field: 'vat_rate' };
    if (present(article.pack)) return { code: 'PACK_COMPOSITION_ON_ARTICLE', field: 'pack' };
    return null;
  }
  if (!article.pack) return { code: 'PACK_COMPOSITION_REQUIRED', field: 'pack' };
  if (present(article.vat_rate)) return { code: 'PACK_HAS_NO_VAT_RATE', field: 'vat_rate' };
  const priced = present(article.price_cents);
  if (article.pack.pricing_mode === 'components' && priced) return { code: 'PACK_PRICE_NOT_FIXED', field: 'price_cents' };
  if (article.pack.pricing_mode === 'fixed' && !priced) return { code: 'PACK_FIXED_PRICE_REQUIRED', field: 'price_cents' };
  return null;
}

export const withRules = <T extends ProductRuleView>(schema: z.ZodType<T>) =>
  schema.superRefine((article, context) => {
    const breach = checkProductRules(article);
    if (breach) context.addIssue({ code: 'custom', message: breach.code, path: [breach.field] });
  });

/** Body of POST /products. */
export const productInputSchema = withRules(productInputShape);

const variantChannel = z.object(
  {
    id: z.uuid({ error: 'INVALID_VARIANT_CHANNELS' }),
    for_sale: z.boolean({ error: 'INVALID_VARIANT_CHANNELS' }).optional(),
    for_rental: z.boolean({ error: 'INVALID_VARIANT_CHANNELS' }).optional(),
  },
  { error: 'INVALID_VARIANT_CHANNELS' },
);

const productUpdateFields = {
  ...optionalFields(productFields),
  variant_channels: z.array(variantChannel, { error: 'INVALID_VARIANT_CHANNELS' }).max(MAX_VARIANT_CHANNELS, { error: 'INVALID_VARIANT_CHANNELS' }).optional(),
  needs_completion: z.literal(false, { error: 'INVALID_NEEDS_COMPLETION' }).optional(),
};

/**
 * Body of PUT /products/{id}: any field, never the type. The rules between fields need the
 * stored article, so the service checks them on the article as it would become.
 */
export const productUpdateSchema = z.object(productUpdateFields);
export type ProductUpdate = z.infer<typeof productUpdateSchema>;

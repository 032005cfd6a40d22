import { z } from 'zod';

/** The lists whose column preferences the service keeps, one record per list and user. */
export const PREFERENCE_LISTS = [
  'cash_movements',
  'cheques',
  'closures',
  'customers',
  'invoices',
  'journal',
  'products',
  'quotes',
  'reservations',
  'special_orders',
  'stock_movements',
  'stored_values',
  'supplier_invoices',
  'supplier_orders',
  'suppliers',
  'supply_documents',
  'supply_receipt_drafts',
  'supply_receipts',
  'trade_in_register',
  'vat_proofs',
] as const;
export type PreferenceList = (typeof PREFERENCE_LISTS)[number];

const WITHOUT_VIEWS = new Set<PreferenceList>(['closures', 'suppliers', 'supply_receipt_drafts', 'trade_in_register', 'vat_proofs']);
/** The lists users may save views of. */
export const SAVED_VIEW_LISTS: readonly PreferenceList[] = PREFERENCE_LISTS.filter((list) => !WITHOUT_VIEWS.has(list));

export const SAVED_VIEW_KINDS = ['shared', 'personal'] as const;
export type SavedViewKind = (typeof SAVED_VIEW_KINDS)[number];

/** How many views of one kind a list holds: per user for personal views, per shop for shared ones. */
export const SAVED_VIEW_LIMIT = 20;
export const SAVED_VIEW_NAME_MAX = 60;

// Bounds that keep a stored layout or query to the size a real list can have.
const KEY = z.string({ error: 'INVALID_LIST_PREF' }).min(1, { error: 'INVALID_LIST_PREF' }).max(64, { error: 'INVALID_LIST_PREF' });
const KEYS = z.array(KEY, { error: 'INVALID_LIST_PREF' }).max(100, { error: 'INVALID_LIST_PREF' });

export const listPrefSchema = z.strictObject(
  {
    v: z.literal(1, { error: 'INVALID_LIST_PREF' }),
    order: KEYS,
    hidden: KEYS,
    widths: z
      .record(KEY, z.number({ error: 'INVALID_LIST_PREF' }).int({ error: 'INVALID_LIST_PREF' }).min(1, { error: 'INVALID_LIST_PREF' }).max(5000, { error: 'INVALID_LIST_PREF' }), {
        error: 'INVALID_LIST_PREF',
      })
      .optional(),
  },
  { error: 'INVALID_LIST_PREF' },
);
export type ListPrefBody = z.infer<typeof listPrefSchema>;

const DEF = 'INVALID_SAVED_VIEW_DEF';
export const savedViewDefSchema = z.strictObject(
  {
    v: z.literal(1, { error: DEF }),
    query: z
      .record(z.string({ error: DEF }).min(1, { error: DEF }).max(64, { error: DEF }), z.string({ error: DEF }).max(1000, { error: DEF }), { error: DEF })
      .refine((query) => Object.keys(query).length <= 50, { error: DEF }),
    columns: listPrefSchema,
  },
  { error: DEF },
);
export type SavedViewDef = z.infer<typeof savedViewDefSchema>;

const NAME = 'INVALID_SAVED_VIEW_NAME';
export const savedViewNameSchema = z
  .string({ error: NAME })
  .trim()
  .min(1, { error: NAME })
  .refine((name) => [...name].length <= SAVED_VIEW_NAME_MAX, { error: NAME });

export const newSavedViewSchema = z.strictObject({ name: savedViewNameSchema, def: savedViewDefSchema }, { error: 'INVALID_SAVED_VIEW' });

export const savedViewChangeSchema = z
  .strictObject({ name: savedViewNameSchema.optional(), def: savedViewDefSchema.optional() }, { error: 'INVALID_SAVED_VIEW' })
  .refine((change) => change.name !== undefined || change.def !== undefined, { error: 'INVALID_SAVED_VIEW' });

export const savedViewOrderSchema = z.strictObject(
  { ids: z.array(z.string({ error: 'INVALID_SAVED_VIEW_ORDER' }), { error: 'INVALID_SAVED_VIEW_ORDER' }).max(SAVED_VIEW_LIMIT, { error: 'INVALID_SAVED_VIEW_ORDER' }) },
  { error: 'INVALID_SAVED_VIEW_ORDER' },
);

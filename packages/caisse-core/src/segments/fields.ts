import { LANGUAGE_CODES } from '../languages/languages.ts';

/** How a condition's field compares: which operators it may take and what its value is. */
export type SegmentFieldKind = 'boolean' | 'number' | 'money_cents' | 'months' | 'text' | 'enum' | 'tag' | 'customer_group' | 'category_code' | 'none';
export type SegmentFamily = 'purchases' | 'value' | 'quotes' | 'profile' | 'address' | 'contact';
export type SegmentParam = 'months' | 'category';

export interface SegmentFieldSpec {
  family: SegmentFamily;
  kind: SegmentFieldKind;
  operators: readonly string[];
  /** The enum's values; a pattern for open code lists (countries). */
  values?: readonly string[];
  valuePattern?: RegExp;
  params: readonly SegmentParam[];
  /** Parameters a condition must carry; the others may be left out (no period = ever). */
  requiredParams: readonly SegmentParam[];
}

const COMPARE = ['at_least', 'at_most', 'equals'] as const;
const IS = ['is', 'is_not'] as const;
const TRUTH = ['is_true', 'is_false'] as const;
const CONSENT_STATES = ['given', 'refused', 'never_asked'] as const;

export const SEGMENT_KIND_OPERATORS: Record<SegmentFieldKind, readonly string[]> = {
  boolean: TRUTH,
  number: COMPARE,
  money_cents: COMPARE,
  months: COMPARE,
  text: ['equals', 'not_equals', 'starts_with', 'contains', 'ends_with'],
  enum: IS,
  tag: IS,
  customer_group: IS,
  category_code: IS,
  none: [],
};

const field = (family: SegmentFamily, kind: SegmentFieldKind, more: Partial<SegmentFieldSpec> = {}): SegmentFieldSpec => ({
  family,
  kind,
  operators: SEGMENT_KIND_OPERATORS[kind],
  params: [],
  requiredParams: [],
  ...more,
});

const withinMonths = { params: ['months'], requiredParams: ['months'] } as const;

/** The rule language's fields, in the order the picker lists them. */
export const SEGMENT_FIELDS = {
  purchased_within: field('purchases', 'none', withinMonths),
  no_purchase_for: field('purchases', 'none', withinMonths),
  first_purchase_within: field('purchases', 'none', withinMonths),
  bought_category_within: field('purchases', 'none', { params: ['category', 'months'], requiredParams: ['category', 'months'] }),
  purchase_count: field('value', 'number', { params: ['months'] }),
  spent: field('value', 'money_cents', { operators: ['at_least', 'at_most'], params: ['months'] }),
  open_quote: field('quotes', 'boolean'),
  customer_type: field('profile', 'enum', { values: ['individual', 'company'] }),
  tag: field('profile', 'tag'),
  customer_group: field('profile', 'customer_group'),
  locale: field('profile', 'enum', { values: LANGUAGE_CODES }),
  postal_code: field('address', 'text', { operators: ['starts_with', 'equals'] }),
  city: field('address', 'text', { operators: ['equals', 'contains'] }),
  country: field('address', 'enum', { valuePattern: /^[A-Z]{2}$/ }),
  has_email: field('contact', 'boolean'),
  email: field('contact', 'text', { operators: ['ends_with', 'contains', 'equals'] }),
  has_mobile: field('contact', 'boolean'),
  email_consent: field('contact', 'enum', { values: CONSENT_STATES }),
  sms_consent: field('contact', 'enum', { values: CONSENT_STATES }),
} satisfies Record<string, SegmentFieldSpec>;

export type SegmentField = keyof typeof SEGMENT_FIELDS;
export const SEGMENT_FIELD_NAMES = Object.keys(SEGMENT_FIELDS) as SegmentField[];
export const SEGMENT_FAMILIES: readonly SegmentFamily[] = ['purchases', 'value', 'quotes', 'profile', 'address', 'contact'];

export const isSegmentField = (name: unknown): name is SegmentField => typeof name === 'string' && Object.hasOwn(SEGMENT_FIELDS, name);

/** Inclusive bounds of the integer kinds and of the `months` parameter. */
export const SEGMENT_INTEGER_RANGES = {
  number: [0, 10_000],
  money_cents: [0, 10_000_000_000],
  months: [1, 120],
} as const;

import { z } from 'zod';

export const CUSTOMER_PAGE_MAX = 100;
export const CUSTOMER_LIST_SORTS = ['name', 'email', 'activity'] as const;
export type CustomerListSort = (typeof CUSTOMER_LIST_SORTS)[number];

const CODE = { message: 'INVALID_CUSTOMER_QUERY' };
const text = (max: number) => z.string(CODE).trim().min(1, CODE).max(max, CODE);

/** The filters a customer list and its export share; absent means not filtered. */
export const customerFilters = z.object({
  q: z.string(CODE).trim().max(200, CODE).optional(),
  status: z.enum(['active', 'anonymized'], CODE).optional(),
  customer_type: z.enum(['individual', 'company'], CODE).optional(),
  tag: text(40).optional(),
  segment_id: text(100).optional(),
  origin_establishment_id: text(100).optional(),
});

/** `GET …/customers`: the filters, a page of at most 100 and the sort. */
export const customerListQuery = customerFilters.extend({
  limit: z.coerce.number(CODE).int(CODE).positive(CODE).max(CUSTOMER_PAGE_MAX, CODE).default(CUSTOMER_PAGE_MAX),
  offset: z.coerce.number(CODE).int(CODE).min(0, CODE).default(0),
  sort: z.enum(CUSTOMER_LIST_SORTS, CODE).default('name'),
  order: z.enum(['asc', 'desc'], CODE).default('asc'),
});
export type CustomerListQuery = z.infer<typeof customerListQuery>;
export type CustomerFilters = z.infer<typeof customerFilters>;

/** `GET …/customers/export`: the list's filters without paging or sorting, and the e-mail consent. */
export const customerExportQuery = customerFilters.extend({
  consenting_only: z.enum(['true', 'false'], CODE).optional(),
});

/** `POST …/customers/match-emails`: which of these addresses are already customers. */
export const customerEmailMatch = z.object({
  emails: z.array(z.string({ message: 'INVALID_EMAILS' }).trim().min(1, 'INVALID_EMAILS').max(320, 'INVALID_EMAILS'), { message: 'INVALID_EMAILS' })
    .min(1, 'INVALID_EMAILS')
    .max(500, 'INVALID_EMAILS'),
});

/** The columns of a customer file, in the order the import reads and the exports write them. */
export const CustomerImportColumns = [
  'firstName',
  'lastName',
  'email',
  'phone',
  'phoneLandline',
  'companyName',
  'customerType',
  'siret',
  'vatNumber',
  'birthDate',
  'locale',
  'emailConsent',
  'emailConsentDate',
  'smsConsent',
  'smsConsentDate',
  'tags',
  'note',
  'billingAddressLine1',
  'billingAddressLine2',
  'billingPostalCode',
  'billingCity',
  'billingRegion',
  'billingCountry',
  'billingCountryCode',
  'deliveryAddressLine1',
  'deliveryAddressLine2',
  'deliveryPostalCode',
  'deliveryCity',
  'deliveryRegion',
  'deliveryCountry',
  'deliveryCountryCode',
] as const;
export type CustomerImportColumn = (typeof CustomerImportColumns)[number];

/** Below this size a downloaded CSV may be a header alone. */
export const CSV_EMPTY_MAX_BYTES = 4096;

/** A CSV file of at most 4096 bytes with no line after its header holds no record. */
export function isEmptyCsvExport(text: string, byteLength: number): boolean {
  if (byteLength > CSV_EMPTY_MAX_BYTES) return false;
  const lines = text.replace(/^\uFEFF/, '').split(/\r?\n/).filter((line) => line.trim() !== '');
  return lines.length <= 1;
}

import type { CountryProfile, UsedGoodsIdentityField } from '../countries/profile.ts';
import { dayNumber } from '../schemas/fields.ts';
import type { TradeInSellerWire } from './tradeInWire.ts';

export type SellerField = Exclude<keyof TradeInSellerWire, 'seller_kind' | 'same_as_customer'>;

/** The seller's fields each part of the identity stands for. */
const FIELDS_OF: Readonly<Record<UsedGoodsIdentityField, readonly SellerField[]>> = {
  full_name: ['full_name'],
  address: ['address_line', 'postal_code', 'city', 'country_code'],
  id_document: ['id_document_kind', 'id_document_number', 'id_document_issued_on'],
  birth_date: ['birth_date'],
  birth_place: ['birth_place'],
};

export const requiredSellerFields = (usedGoods: Pick<CountryProfile['usedGoods'], 'identityFields'>): SellerField[] =>
  usedGoods.identityFields.flatMap((part) => FIELDS_OF[part]);

export interface SellerProblems {
  /** Fields the country's register asks for that are empty, in the order of the identity. */
  readonly missing: readonly SellerField[];
  /** Dates that cannot be: after tomorrow, or a document issued before its holder was born. */
  readonly invalid: readonly SellerField[];
}

const filled = (value: unknown) => (typeof value === 'string' ? value.trim() !== '' : value !== null && value !== undefined);

/**
 * What keeps a seller from the register under a country's rules. `today` is the shop's day
 * (`YYYY-MM-DD`); a day after tomorrow is refused whatever the time zone of whoever typed it.
 */
export function sellerProblems(seller: Partial<TradeInSellerWire>, usedGoods: Pick<CountryProfile['usedGoods'], 'identityFields'>, today: string): SellerProblems {
  const missing = requiredSellerFields(usedGoods).filter((field) => !filled(seller[field]));
  const latest = (dayNumber(today) ?? Number.POSITIVE_INFINITY) + 1;
  const day = (field: 'birth_date' | 'id_document_issued_on') => (seller[field] ? dayNumber(seller[field]) : null);
  const birth = day('birth_date');
  const issued = day('id_document_issued_on');
  const invalid: SellerField[] = [];
  if (birth !== null && birth > latest) invalid.push('birth_date');
  if (issued !== null && (issued > latest || (birth !== null && issued < birth))) invalid.push('id_document_issued_on');
  return { missing, invalid };
}

export const sellerIsComplete = (problems: SellerProblems) => problems.missing.length === 0 && problems.invalid.length === 0;

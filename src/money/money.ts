// The interface's money module: the shop's currency, display locale and legal country, and the
// formatting every screen uses. The rules themselves live in the shared core.
import {
  LANGUAGE_CODES,
  decimalMarkOf,
  formatAmount,
  formatAmountWithoutSymbol,
  formatExportAmount,
  formatLineDiscount,
  formatPercent,
  formatPlainNumber,
  formatSignedAmount,
  isCurrencyCode,
  parseMoneyInput,
  type CurrencyCode,
  type DiscountInput,
  type MoneyInput,
} from '@tarvo/caisse-core';

export const NO_ACTIVE_CURRENCY =
  'money: no active currency. Something formatted an amount before GET /establishments/me answered. Mount it under the authenticated tree, or call setActiveCurrency() in the test setup.';

interface MoneyState {
  currency: CurrencyCode | null;
  locale: string | null;
  legalCountry: string | null;
}

const state: MoneyState = { currency: null, locale: null, legalCountry: null };

/** The fields of the shop record the module reads. */
export interface ShopMoneyFields {
  readonly currency?: string | null;
  readonly locale?: string | null;
  readonly legal_country_code?: string | null;
}

/** A tag whose language is one of the interface's and that the platform can read, else none. */
function supportedLocale(tag: string | null | undefined): string | null {
  if (!tag) return null;
  try {
    const [canonical] = Intl.getCanonicalLocales(tag);
    const language = canonical?.split('-')[0] ?? '';
    return (LANGUAGE_CODES as readonly string[]).includes(language) ? (canonical ?? null) : null;
  } catch {
    return null;
  }
}

/** Sets the currency; an unknown or missing code gives EUR. */
export function setActiveCurrency(code: string | null | undefined): void {
  state.currency = isCurrencyCode(code) ? code : 'EUR';
}

/** Takes the shop record as soon as it arrives; a failed lookup (null) still gives EUR. */
export function setMoneyContext(shop: ShopMoneyFields | null): void {
  setActiveCurrency(shop?.currency);
  state.locale = supportedLocale(shop?.locale);
  state.legalCountry = shop?.legal_country_code?.trim().toUpperCase() || null;
}

/** While no shop is selected nothing may be formatted. */
export function clearMoneyContext(): void {
  state.currency = null;
  state.locale = null;
  state.legalCountry = null;
}

export function activeCurrency(): CurrencyCode {
  if (state.currency === null) throw new Error(NO_ACTIVE_CURRENCY);
  return state.currency;
}

export const displayLocaleOfShop = (): string | null => state.locale;
export const legalCountryOfShop = (): string | null => state.legalCountry;

export const formatMoney = (amountCents: number): string => formatAmount(amountCents, activeCurrency(), state.locale);
export const formatMoneyWithoutSymbol = (amountCents: number): string =>
  formatAmountWithoutSymbol(amountCents, activeCurrency(), state.locale);
export const formatSignedMoney = (amountCents: number): string => formatSignedAmount(amountCents, activeCurrency(), state.locale);
export const formatPercentage = (value: number): string => formatPercent(value, state.locale);
export const formatNumber = (value: number): string => formatPlainNumber(value, state.locale);
export const decimalMark = (): ',' | '.' => decimalMarkOf(state.locale);
export const formatExportMoney = (amountCents: number, mark: ',' | '.' = decimalMark()): string =>
  formatExportAmount(amountCents, activeCurrency(), mark);
export const formatDiscount = (input: DiscountInput | null | undefined, appliedCents: number): string =>
  formatLineDiscount(input, appliedCents, activeCurrency(), state.locale);
export const parseMoney = (text: string): MoneyInput => parseMoneyInput(text, activeCurrency());

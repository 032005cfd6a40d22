import { formatMoney, formatPercentage } from '../money';
import type { PromoCode } from './promo-codes.api.ts';

/** A code's reduction as the till and the settings show it: "10 %" or "5,00 €". */
export const promoDiscountText = (code: Pick<PromoCode, 'discount_percent' | 'discount_cents'>): string =>
  code.discount_percent !== null ? formatPercentage(code.discount_percent) : formatMoney(code.discount_cents ?? 0);

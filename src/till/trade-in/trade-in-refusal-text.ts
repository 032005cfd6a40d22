import type { SellerField } from '@tarvo/caisse-core';
import type { TradeInRefusal } from './trade-in-drafts.ts';

/** The text of a refusal before paying; objects are numbered from 1 as the panel shows them. */
export function tradeInRefusalText(refusal: TradeInRefusal, fieldLabel: (field: SellerField) => string): { key: string; values?: Record<string, string> } {
  if (refusal.scope === 'ticket') return { key: `caisse.trade_in.refused_${refusal.reason}` };
  if (refusal.scope === 'draft') return { key: `caisse.trade_in.refused_${refusal.reason}`, values: { ordinal: String(refusal.index + 1) } };
  if (refusal.missing.length > 0) return { key: 'caisse.trade_in.refused_seller_missing', values: { fields: refusal.missing.map(fieldLabel).join(', ') } };
  return { key: 'caisse.trade_in.refused_seller_invalid', values: { fields: refusal.invalid.map(fieldLabel).join(', ') } };
}

import type { PromoCodeDraft as PromoCodeDraftBody, PromoCodeFilter, PromoCodeRecord as PromoCode } from '@tarvo/caisse-core';
import { pathPart } from '../catalogue/products.api.ts';
import { callService } from '../services/remote-call.ts';

export type { PromoCode, PromoCodeDraftBody };

export interface PromoUsage {
  items: { date: string; sale_id: string; document: string; amount_cents: number; operator: string }[];
  total: number;
  period_discount_cents: number;
}

/** Rows of the usage list per page. */
export const USAGE_PAGE_SIZE = 15;

const codesPath = (shop: string) => `/establishments/${pathPart(shop)}/promo-codes`;

export const fetchPromoCodes = (shop: string, filter: PromoCodeFilter) => callService<PromoCode[]>(`${codesPath(shop)}?filter=${filter}`);
export const fetchAvailablePromoCodes = (shop: string) => callService<PromoCode[]>(`${codesPath(shop)}/available`);
export const createPromoCode = (shop: string, body: PromoCodeDraftBody) => callService<PromoCode>(codesPath(shop), { body });
export const setPromoCodeArchived = (shop: string, id: string, archived: boolean) =>
  callService<PromoCode>(`${codesPath(shop)}/${pathPart(id)}/${archived ? 'archive' : 'unarchive'}`, { method: 'POST' });
export const fetchPromoUsage = (shop: string, id: string, page: number) =>
  callService<PromoUsage>(`${codesPath(shop)}/${pathPart(id)}/usage?limit=${USAGE_PAGE_SIZE}&offset=${page * USAGE_PAGE_SIZE}`);

import type { TradeInKind } from '@tarvo/caisse-core';
import { callService } from '../../services/remote-call.ts';

export interface LinkedArticle {
  product_id: string;
  variant_id: string | null;
  name: string;
  created: boolean;
}

/** The catalogue article an object becomes, made by the service when the shop has none of that name. */
export const linkArticle = (object: { kind: TradeInKind; brand: string; model: string }) =>
  callService<LinkedArticle>('/trade-ins/article', { body: { kind: object.kind, brand: object.brand.trim() || null, model: object.model.trim() || null } });

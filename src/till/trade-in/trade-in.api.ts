import type { TradeInKind } from '@tarvo/caisse-core';
import type { TradeInDraft } from './trade-in-drafts.ts';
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

/** What the shop knows of an object by its serial or marking: a unit of its own, whose owner, still on its shelf. */
export interface OwnItemAnswer {
  known: boolean;
  tracked_item_id: string | null;
  owner_customer_id: string | null;
  in_stock: boolean;
}

export const ownItem = (draft: Pick<TradeInDraft, 'serialNumber' | 'fnuciNumber' | 'kind' | 'brand' | 'model'>, customerId: string | null) =>
  callService<OwnItemAnswer>(
    `/trade-ins/own-item?${new URLSearchParams({
      ...(draft.serialNumber.trim() ? { serial_number: draft.serialNumber.trim() } : {}),
      ...(draft.fnuciNumber.trim() ? { fnuci_number: draft.fnuciNumber.trim() } : {}),
      ...(customerId ? { customer_id: customerId } : {}),
      kind: draft.kind,
      brand: draft.brand.trim(),
      model: draft.model.trim(),
    })}`,
  );

/** An object the customer already owns in the shop's records, to take in trade as it is known. */
export interface CustomerItem {
  id: string;
  kind: TradeInKind;
  brand: string | null;
  model: string | null;
  serial_number: string | null;
  fnuci_number: string | null;
}

export const customerItems = (customerId: string) => callService<{ items: CustomerItem[] }>(`/trade-ins/customer-items?${new URLSearchParams({ customer_id: customerId })}`);

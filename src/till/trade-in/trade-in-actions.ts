// The trade-in edits of the till's ticket. A new object starts from the kind and condition the shop
// used last; removing the last object forgets the seller with it.

import { parseTradeInPreset, tradeInPresetKey } from '@tarvo/caisse-core';
import { readStored, writeStored } from '../../services/web-storage.ts';
import { tillTicket } from '../ticket/till-ticket.ts';
import type { CustomerItem } from './trade-in.api.ts';
import { BLANK_SELLER, editTradeInDraft, linkTradeInArticle, newTradeInDraft, type DraftChange, type TradeInDraft, type TradeInSeller } from './trade-in-drafts.ts';

const drafts = () => tillTicket.getState().ticket.tradeIn;
const replace = (id: string, change: (draft: TradeInDraft) => TradeInDraft) => tillTicket.setTradeIn(drafts().map((draft) => (draft.id === id ? change(draft) : draft)));

export const tradeInActions = {
  add(shopId: string) {
    const preset = parseTradeInPreset(readStored('local', tradeInPresetKey(shopId)));
    tillTicket.setTradeIn([...drafts(), newTradeInDraft(crypto.randomUUID(), preset)]);
  },
  /** An object the shop already knows as the customer's: its identifiers come from the record. */
  addKnown(shopId: string, item: CustomerItem) {
    const preset = parseTradeInPreset(readStored('local', tradeInPresetKey(shopId)));
    const draft = newTradeInDraft(crypto.randomUUID(), { ...preset, kind: item.kind });
    tillTicket.setTradeIn([...drafts(), { ...draft, brand: item.brand ?? '', model: item.model ?? '', serialNumber: item.serial_number ?? '', fnuciNumber: item.fnuci_number ?? '' }]);
  },
  edit(id: string, change: DraftChange) {
    replace(id, (draft) => editTradeInDraft(draft, change));
  },
  /** The article is linked: the object is confirmed, and its kind and condition become the shop's preset. */
  link(shopId: string, id: string, article: { product_id: string; name: string }) {
    const draft = drafts().find((candidate) => candidate.id === id);
    if (!draft) return;
    replace(id, (current) => linkTradeInArticle(current, article));
    writeStored('local', tradeInPresetKey(shopId), JSON.stringify({ kind: draft.kind, condition: draft.condition }));
  },
  remove(id: string) {
    const left = drafts().filter((draft) => draft.id !== id);
    tillTicket.setTradeIn(left);
    if (left.length === 0) tillTicket.setTradeInSeller(BLANK_SELLER);
  },
  editSeller(change: Partial<TradeInSeller>) {
    tillTicket.setTradeInSeller({ ...tillTicket.getState().ticket.tradeInSeller, ...change });
  },
};

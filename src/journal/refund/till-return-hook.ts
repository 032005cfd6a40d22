// The till's offer to take a sale back on its own ticket. The till sets its starter here while it
// can start returns; the sale drawer's "Retour / échange" asks it first, and opens the journal's
// refund form when it answers `in_place` or when no till has set one.
import { createValueSignal } from '../../services/signals.ts';

export type TillReturnAnswer = { readonly outcome: 'refused'; readonly message: string } | { readonly outcome: 'started' | 'in_place' };

export type TillReturnStarter = (saleId: string) => Promise<TillReturnAnswer>;

export const tillReturnStarter = createValueSignal<TillReturnStarter | null>(null);

/** Why the ticket refused a change, as the cashier reads it; null where the refusal cue says enough. */
export type CartRefusal = 'ceiling' | 'single' | 'barred' | 'locked' | 'not_found';

const REFUSAL_KEYS: Record<CartRefusal, string | null> = {
  ceiling: 'ticket.refused_ceiling',
  single: 'ticket.refused_single',
  barred: 'ticket.refused_barred',
  locked: 'ticket.edit_locked',
  not_found: null,
};

export const cartRefusalKey = (reason: CartRefusal): string | null => REFUSAL_KEYS[reason];

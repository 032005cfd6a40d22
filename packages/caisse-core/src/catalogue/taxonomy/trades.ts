/** The shop's trades: they decide which shelves exist and which branches come first. */
export const TRADES = [
  'bike', 'ski', 'surf', 'car', 'motorcycle', 'moped', 'scooter', 'kick_scooter', 'boat', 'garden', 'apparel', 'workshop', 'other',
] as const;

export type Trade = (typeof TRADES)[number];

export const isTrade = (value: unknown): value is Trade => (TRADES as readonly unknown[]).includes(value);

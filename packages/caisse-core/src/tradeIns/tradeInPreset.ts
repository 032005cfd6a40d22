import { TRADE_IN_KINDS, type TradeInCondition, type TradeInKind } from './tradeInWire.ts';

/** The kind and condition a new trade-in starts from: the last ones the shop used. */
export interface TradeInPreset {
  readonly kind: TradeInKind;
  readonly condition: TradeInCondition;
}

export const DEFAULT_TRADE_IN_PRESET: TradeInPreset = { kind: 'bike', condition: 'used' };

export const tradeInPresetKey = (shopId: string) => `tarvo.tradeIn.lastPreset.${shopId}`;

const isKind = (value: unknown): value is TradeInKind => typeof value === 'string' && (TRADE_IN_KINDS as readonly string[]).includes(value);

/** A stored preset as text: an unknown kind reads the default one, any condition but `refurbished` reads `used`. */
export function parseTradeInPreset(stored: string | null): TradeInPreset {
  let value: unknown = null;
  try {
    value = stored === null ? null : JSON.parse(stored);
  } catch {
    return DEFAULT_TRADE_IN_PRESET;
  }
  if (value === null || typeof value !== 'object') return DEFAULT_TRADE_IN_PRESET;
  const { kind, condition } = value as Record<string, unknown>;
  return { kind: isKind(kind) ? kind : DEFAULT_TRADE_IN_PRESET.kind, condition: condition === 'refurbished' ? 'refurbished' : 'used' };
}

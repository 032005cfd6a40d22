/** The identifiers a trade-in is told apart by on one ticket. */
export interface TradeInIdentity {
  readonly productId: string | null;
  readonly serialNumber: string | null;
  readonly fnuciNumber: string | null;
}

export interface TradeInDuplicate {
  /** The later of the two objects. */
  readonly index: number;
  readonly field: 'serial_number' | 'fnuci_number';
}

const normalised = (value: string | null) => value?.trim().toUpperCase() || null;

/**
 * The first object that repeats another: the same serial for the same article, or the same
 * marking number whatever the article (a marking names one bicycle).
 */
export function firstDuplicateTradeIn(items: readonly TradeInIdentity[]): TradeInDuplicate | null {
  const serials = new Set<string>();
  const markings = new Set<string>();
  for (const [index, item] of items.entries()) {
    const marking = normalised(item.fnuciNumber);
    if (marking !== null) {
      if (markings.has(marking)) return { index, field: 'fnuci_number' };
      markings.add(marking);
    }
    const serial = normalised(item.serialNumber);
    if (serial !== null && item.productId !== null) {
      const key = `${item.productId}\u0000${serial}`;
      if (serials.has(key)) return { index, field: 'serial_number' };
      serials.add(key);
    }
  }
  return null;
}

import type { SignatureKind } from '@tarvo/caisse-core';

export interface HandoverLine {
  /** The article needs its hand-over signed (equipment with its documents). */
  handoverRequired: boolean;
  quantity: number;
  /** Units already brought back. */
  returned: number;
}

/** The hand-over a sale asks for: equipment when a line requires it, else articles still held, else none. */
export function saleHandoverKind(lines: readonly HandoverLine[]): Extract<SignatureKind, 'bike_handover' | 'equipment_handover'> | null {
  if (lines.some((line) => line.handoverRequired)) return 'equipment_handover';
  if (lines.some((line) => line.quantity - line.returned > 0)) return 'bike_handover';
  return null;
}

export const SALE_HANDOVER_KINDS = ['equipment_handover', 'bike_handover'] as const;

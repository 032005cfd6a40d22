// Barcodes as modules for drawing on screen or on a label: EAN-13 or EAN-8 for a canonical
// retail code with a valid check digit, Code 128 for anything else that can be drawn.

import { canonicalBarcode } from '../search/barcodeForms.ts';
import { code128Modules } from './code128.ts';
import { eanModules, hasValidCheckDigit } from './ean.ts';

export type BarcodeSymbology = 'ean13' | 'ean8' | 'code128';

export interface BarcodeSymbol {
  symbology: BarcodeSymbology;
  /** One entry per module, true for a bar; the quiet zones are not included. */
  modules: readonly boolean[];
  /** Blank modules a reader needs on each side. */
  quietLeft: number;
  quietRight: number;
  /** Human-readable text: the digits in their groups for EAN, the code as typed for Code 128. */
  text: string;
  /** Module indexes of the guard bars, drawn longer than the others (below the digits). */
  guards?: readonly number[];
}

const DIGIT_GROUPS: Record<number, readonly number[]> = { 13: [1, 6, 6], 12: [1, 5, 5, 1], 8: [4, 4] };

function grouped(digits: string): string {
  const groups: string[] = [];
  let start = 0;
  for (const size of DIGIT_GROUPS[digits.length] ?? [digits.length]) {
    groups.push(digits.slice(start, start + size));
    start += size;
  }
  return groups.join(' ');
}

/** null when the code cannot be drawn (empty, or characters outside printable ASCII). */
export function encodeBarcode(code: string): BarcodeSymbol | null {
  const typed = code.trim();
  const canonical = canonicalBarcode(typed);
  if (canonical !== null && (canonical.length === 13 || canonical.length === 8) && hasValidCheckDigit(canonical)) {
    const { modules, guards } = eanModules(canonical);
    // A UPC-A code keeps its own twelve digits under the bars.
    const text = grouped(typed.length === 12 ? typed : canonical);
    return canonical.length === 13
      ? { symbology: 'ean13', modules, quietLeft: 11, quietRight: 7, text, guards }
      : { symbology: 'ean8', modules, quietLeft: 7, quietRight: 7, text, guards };
  }
  const modules = code128Modules(typed);
  return modules === null ? null : { symbology: 'code128', modules, quietLeft: 10, quietRight: 10, text: typed };
}

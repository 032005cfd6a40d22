// The two pages that help a shop set its printer up: a test page that shows width, accents,
// styles and barcode, and a probe that prints one line per code table so the user can read
// off the number under which accents and the euro sign come out right.

import { INITIALISE, LF, jobEnd, jobHeader } from './escPosCommands.ts';
import { encodePrintText } from './escPos.ts';
import type { PrintEmphasis, PrintRow } from './printRow.ts';
import { repeat } from './printText.ts';

const TEST_BARCODE = 'TEST-0123456789';
const PROBED_TABLES = 48;
const PROBE_SAMPLE = 'éàçêô€';

const text = (line: string, emphasis: PrintEmphasis = 'normal'): PrintRow => ({ kind: 'text', text: line, emphasis });

/** "1234567890" repeated and cut at the width: it fills exactly one line on the right paper. */
const digitRuler = (columns: number): string => Array.from({ length: Math.max(0, columns) }, (_, index) => (index + 1) % 10).join('');

export function printerTestPage(columns: number): PrintRow[] {
  const rule = text(repeat('=', columns));
  return [
    rule,
    text('TEST', 'double'),
    rule,
    text(digitRuler(columns)),
    text(`${columns} cols`),
    text('àâäçéèêëîïôöùûüÿ ÀÉÈÇ'),
    text('€ £ × ° ½ « » œ ß ñ'),
    text('Normal'),
    text('Gras', 'bold'),
    { kind: 'barcode', value: TEST_BARCODE, caption: TEST_BARCODE },
    rule,
  ];
}

/** Each line resets the printer and selects its own table, so it shows how that table renders the sample. */
export function codePageProbePage(cut: boolean): Uint8Array {
  const bytes: number[] = [];
  for (let table = 0; table < PROBED_TABLES; table += 1) {
    bytes.push(...jobHeader(table), ...encodePrintText(`${String(table).padStart(2, '0')} ${PROBE_SAMPLE}`), LF);
  }
  bytes.push(...INITIALISE, ...jobEnd(cut));
  return Uint8Array.from(bytes);
}

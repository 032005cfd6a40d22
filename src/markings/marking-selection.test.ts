import { describe, expect, it } from 'vitest';
import type { MarkingRow } from '@tarvo/caisse-core';
import { EMPTY_SELECTION, selectionAfterLoad, tickedRows, toggled, type MarkingSelection } from './marking-selection.ts';

const assignment = (id: string, extra: Partial<MarkingRow> = {}): MarkingRow => ({
  sale_line_unit_id: id, event: 'assignment', fnuci: `FC${id}`, product_name: 'Vélo', variant_label: null, serial_number: null, marking_origin: 'applied',
  customer_id: 'c1', gaps: [], ...extra,
});
const release = (id: string): MarkingRow => ({ sale_line_unit_id: id, event: 'release', fnuci: `FC${id}`, product_name: 'Vélo', variant_label: null, serial_number: null, marking_origin: null, release_reason: 'restock' });

const tickedIds = (selection: MarkingSelection, rows: MarkingRow[]) => tickedRows(selection, rows).map((row) => `${row.event}:${row.sale_line_unit_id}`);

/** Loads each list in turn, toggling the named rows between loads. */
function afterLoads(loads: { rows: MarkingRow[]; toggle?: string[] }[]) {
  let selection = EMPTY_SELECTION;
  for (const load of loads) {
    selection = selectionAfterLoad(selection, load.rows);
    for (const id of load.toggle ?? []) selection = toggled(selection, load.rows.find((row) => row.sale_line_unit_id === id)!);
  }
  return tickedIds(selection, loads.at(-1)!.rows);
}

describe('marking selection', () => {
  const complete = assignment('a');
  const gapped = assignment('b', { gaps: ['address'] });
  const anonymous = assignment('c', { customer_id: null, gaps: ['customer'] });

  it.each([
    ['first load ticks complete assignments only', [{ rows: [complete, gapped, anonymous, release('r')] }], ['assignment:a']],
    ['rows with gaps stay unticked across reloads', [{ rows: [gapped] }, { rows: [gapped, complete] }, { rows: [complete, gapped] }], ['assignment:a']],
    ['a row unticked by the operator is not ticked again by a reload', [{ rows: [complete], toggle: ['a'] }, { rows: [complete] }], []],
    ['a row ticked by the operator stays ticked, gaps or not', [{ rows: [gapped, release('r')], toggle: ['b', 'r'] }, { rows: [gapped, release('r')] }], ['assignment:b', 'release:r']],
    ['a ticked row that disappears is unticked, and back it is not ticked again', [{ rows: [complete] }, { rows: [] }, { rows: [complete] }], []],
    ['an assignment back with another owner is a new row', [{ rows: [complete], toggle: ['a'] }, { rows: [assignment('a', { customer_id: 'c2' })] }], ['assignment:a']],
    ['another owner with gaps is not ticked', [{ rows: [complete] }, { rows: [assignment('a', { customer_id: 'c2', gaps: ['last_name'] })] }], []],
  ])('%s', (_case, loads, expected) => {
    expect(afterLoads(loads)).toEqual(expected);
  });
});

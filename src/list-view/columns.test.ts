import { describe, expect, test } from 'vitest';
import { columnsWithContent, fitColumns } from './column-fit.ts';
import { canHide, columnLayout, layoutChanges, prefOf, readListPref, type Field, type LayoutColumn, type ListPref } from './columns.ts';

interface Article {
  ref: string;
  name: string;
  supplier: string | null;
  note: string;
  price: number;
  cost: number;
  stock: number;
}

const fields: Field<Article>[] = [
  { id: 'ref', label: 'Réf.', type: 'id', value: (row) => row.ref, required: true, priority: 1, width: 100 },
  { id: 'name', label: 'Nom', type: 'text', value: (row) => row.name, defaultVisible: true, priority: 1, width: 'flex' },
  { id: 'supplier', label: 'Fournisseur', type: 'record', value: (row) => row.supplier, defaultVisible: true, priority: 2, width: 200 },
  { id: 'note', label: 'Note', type: 'text', value: (row) => row.note, priority: 3, width: 240 },
  { id: 'price', label: 'Prix', type: 'money', value: (row) => row.price, defaultVisible: true, priority: 3, width: 120 },
  { id: 'cost', label: 'Coût', type: 'money', value: (row) => row.cost, defaultVisible: true, allowed: false, priority: 2, width: 120 },
  { id: 'stock', label: 'Stock', type: 'number', value: (row) => row.stock, defaultVisible: true, priority: 2, width: 100 },
];

const shown = (layout: readonly LayoutColumn<Article>[]) => layout.filter((column) => column.visible).map((column) => column.field.id);
const order = (layout: readonly LayoutColumn<Article>[]) => layout.map((column) => column.field.id);

describe('stored preference read defensively', () => {
  test.for<[string, unknown, ListPref | null]>([
    ['nothing stored', null, null],
    ['another version', { v: 2, order: ['ref'], hidden: [] }, null],
    ['no order', { v: 1, hidden: ['note'] }, null],
    [
      'entries of the wrong kind and repeats',
      { v: 1, order: ['name', 4, 'name', 'ref'], hidden: 'note', widths: { name: 180.4, ref: -3, note: 'wide', stock: Number.NaN } },
      { v: 1, order: ['name', 'ref'], hidden: [], widths: { name: 180 } },
    ],
    ['empty widths are left out', { v: 1, order: ['ref'], hidden: ['note'], widths: {} }, { v: 1, order: ['ref'], hidden: ['note'] }],
  ])('%s', ([, stored, pref]) => {
    expect(readListPref(stored)).toEqual(pref);
  });
});

describe('layout from preferences', () => {
  test('without preferences: code order, required and default-visible fields shown, forbidden fields gone', () => {
    const layout = columnLayout(fields, null);
    expect(order(layout)).toEqual(['ref', 'name', 'supplier', 'note', 'price', 'stock']);
    expect(shown(layout)).toEqual(['ref', 'name', 'supplier', 'price', 'stock']);
  });

  test('stored order first, unknown ids skipped, new fields after in code order as by default, a required field never hidden', () => {
    const pref: ListPref = { v: 1, order: ['stock', 'gone', 'cost', 'ref', 'name'], hidden: ['ref', 'name', 'gone'], widths: { name: 220, gone: 90 } };
    const layout = columnLayout(fields, pref);
    expect(order(layout)).toEqual(['stock', 'ref', 'name', 'supplier', 'note', 'price']);
    expect(shown(layout)).toEqual(['stock', 'ref', 'supplier', 'price']);
    expect(layout.find((column) => column.field.id === 'name')!.storedWidth).toBe(220);
    // What is written back names only the fields of today's code.
    expect(prefOf(layout)).toEqual({ v: 1, order: ['stock', 'ref', 'name', 'supplier', 'note', 'price'], hidden: ['name', 'note'], widths: { name: 220 } });
  });
});

describe('chooser and header menu changes', () => {
  const layout = columnLayout(fields, null);

  test.for<[string, (layout: LayoutColumn<Article>[]) => LayoutColumn<Article>[], string[], string[]]>([
    ['moving the first column up changes nothing', (l) => layoutChanges.move(l, 'ref', -1), order(layout), shown(layout)],
    ['moving the last column down changes nothing', (l) => layoutChanges.move(l, 'stock', 1), order(layout), shown(layout)],
    ['moving a column down swaps it with the next', (l) => layoutChanges.move(l, 'name', 1), ['ref', 'supplier', 'name', 'note', 'price', 'stock'], ['ref', 'supplier', 'name', 'price', 'stock']],
    ['a required column cannot be hidden', (l) => layoutChanges.setVisible(l, 'ref', false), order(layout), shown(layout)],
    ['showing a hidden column', (l) => layoutChanges.setVisible(l, 'note', true), order(layout), ['ref', 'name', 'supplier', 'note', 'price', 'stock']],
  ])('%s', ([, change, expectedOrder, expectedShown]) => {
    const changed = change(layout);
    expect([order(changed), shown(changed)]).toEqual([expectedOrder, expectedShown]);
  });

  test('resetting widths forgets them all and keeps order and visibility; one reset forgets one', () => {
    const resized = layoutChanges.resize(layoutChanges.resize(layoutChanges.move(layout, 'stock', -1), 'name', 250.6), 'stock', 80);
    expect(prefOf(resized).widths).toEqual({ name: 251, stock: 80 });
    expect(prefOf(layoutChanges.resetWidth(resized, 'name')).widths).toEqual({ stock: 80 });
    expect(prefOf(layoutChanges.resetWidths(resized))).toEqual({ ...prefOf(resized), widths: undefined });
    expect('widths' in prefOf(layoutChanges.resetWidths(resized))).toBe(false);
  });

  test('hiding is offered on a non-required column while more than one column shows', () => {
    const two = columnLayout(fields, { v: 1, order: ['ref', 'name', 'supplier', 'note', 'price', 'stock'], hidden: ['supplier', 'note', 'price', 'stock'] });
    expect([canHide(two, 'name'), canHide(two, 'ref'), canHide(two, 'note')]).toEqual([true, false, false]);
    expect(canHide(layoutChanges.setVisible(two, 'name', false), 'ref')).toBe(false);
  });
});

describe('empty columns', () => {
  const row = (patch: Partial<Article>): Article => ({ ref: 'A1', name: 'Chambre à air', supplier: null, note: '', price: 500, cost: 200, stock: 3, ...patch });
  const layout = columnLayout(fields, { v: 1, order: ['ref', 'name', 'supplier', 'note'], hidden: [] });
  const ids = (columns: readonly LayoutColumn<Article>[]) => columns.map((column) => column.field.id);

  test.for<[string, Article[], string[]]>([
    ['empty on every row: hidden while so', [row({}), row({ ref: 'A2' })], ['ref', 'name', 'price', 'stock']],
    ['one row with a value brings it back', [row({}), row({ supplier: 'Vélos & Co' })], ['ref', 'name', 'supplier', 'price', 'stock']],
    ['a required column stays however empty', [row({ ref: '', note: 'x' })], ['ref', 'name', 'note', 'price', 'stock']],
    ['no rows: nothing to judge, all stay', [], ['ref', 'name', 'supplier', 'note', 'price', 'stock']],
  ])('%s', ([, rows, expected]) => {
    expect(ids(columnsWithContent(layout, rows))).toEqual(expected);
  });
});

describe('fitting the table’s width', () => {
  // All six visible: 100 + flex (160 counted) + 200 + 240 + 120 + 100 = 920 pixels.
  const all = columnLayout(fields, { v: 1, order: ['ref', 'name', 'supplier', 'note'], hidden: [] });
  const ids = (width: number, layout = all) => fitColumns(layout, width).map((column) => column.field.id);

  test.for<[number, string[]]>([
    [1300, ['ref', 'name', 'supplier', 'note', 'price', 'stock']],
    // Priority 3 goes below 1,200 pixels, but the price is money and stays.
    [1000, ['ref', 'name', 'supplier', 'price', 'stock']],
    [900, ['ref', 'name', 'price']],
    // Still too wide: from the right, money excepted, down to priority 1.
    [300, ['ref', 'price']],
    [100, ['price']],
  ])('%i pixels', ([width, expected]) => {
    expect(ids(width)).toEqual(expected);
  });

  test('a too-wide table drops from the right the highest priority first', () => {
    const wide = layoutChanges.resize(all, 'supplier', 800);
    // 1,200 and more keeps every priority; 1,520 pixels of columns must lose 320: the note (3), then the stock (2, right of the supplier).
    expect(ids(1250, wide)).toEqual(['ref', 'name', 'supplier', 'price']);
  });

  test('the room of the selection and action columns counts in what fits, not in the width thresholds', () => {
    // 1,250 pixels keep every priority; 850 are left for 920 of columns: only the note goes.
    expect(fitColumns(all, 1250, 400).map((column) => column.field.id)).toEqual(['ref', 'name', 'supplier', 'price', 'stock']);
    expect(ids(850)).toEqual(['ref', 'name', 'price']);
  });

  test('a stored width replaces the column’s; without a flex column the first unresized text-like one stretches', () => {
    const resized = layoutChanges.resize(all, 'name', 300);
    expect(fitColumns(resized, 1300).map((column) => column.width)).toEqual(['flex', 300, 200, 240, 120, 100]);
    expect(fitColumns(all, 1300).map((column) => column.width)).toEqual([100, 'flex', 200, 240, 120, 100]);
  });
});

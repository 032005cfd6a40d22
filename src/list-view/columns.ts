import type { ReactNode } from 'react';

/** One column of a list, declared by the list's code. */
export interface Field<Row> {
  id: string;
  label: string;
  type: 'text' | 'id' | 'record' | 'person' | 'money' | 'number' | 'date' | 'status';
  /** The raw value used for sorting, emptiness and copy. */
  value: (row: Row) => unknown;
  render?: (row: Row) => ReactNode;
  /** Cannot be hidden. */
  required?: boolean;
  defaultVisible?: boolean;
  /** False removes the field entirely (a right the operator lacks). */
  allowed?: boolean;
  /** How early the column yields on a narrow table: 3 first, 1 last. */
  priority: 1 | 2 | 3;
  width: number | 'flex';
  align?: 'start' | 'end';
  sortable?: boolean;
}

/** The column preferences of one list and user, as the service stores them. */
export interface ListPref {
  v: 1;
  order: string[];
  hidden: string[];
  /** Present only when not empty. */
  widths?: Record<string, number>;
}

export interface LayoutColumn<Row> {
  field: Field<Row>;
  visible: boolean;
  /** The stored width, when the user resized the column. */
  storedWidth?: number;
}

const isText = (value: unknown): value is string => typeof value === 'string';

/**
 * A stored preference read defensively: anything but a version-1 record is no preference, and
 * entries of the wrong shape are dropped one by one rather than losing the whole layout.
 */
export function readListPref(stored: unknown): ListPref | null {
  if (typeof stored !== 'object' || stored === null) return null;
  const record = stored as Record<string, unknown>;
  if (record.v !== 1 || !Array.isArray(record.order)) return null;
  const order = [...new Set(record.order.filter(isText))];
  const hidden = Array.isArray(record.hidden) ? [...new Set(record.hidden.filter(isText))] : [];
  const widths = Object.entries(typeof record.widths === 'object' && record.widths !== null ? record.widths : {}).filter(
    (entry): entry is [string, number] => typeof entry[1] === 'number' && Number.isFinite(entry[1]) && entry[1] > 0,
  );
  return withWidths({ v: 1, order, hidden }, Object.fromEntries(widths.map(([id, width]) => [id, Math.round(width)])));
}

function withWidths(pref: Omit<ListPref, 'widths'>, widths: Record<string, number>): ListPref {
  return Object.keys(widths).length > 0 ? { ...pref, widths } : { ...pref };
}

/**
 * The columns of a list in layout order. Fields the operator may not see are gone; preferences
 * name the order first (ids of fields that no longer exist skipped), fields they do not know yet
 * follow in code order with their default visibility; a required field always shows.
 */
export function columnLayout<Row>(fields: readonly Field<Row>[], pref: ListPref | null): LayoutColumn<Row>[] {
  const allowed = fields.filter((field) => field.allowed !== false);
  const defaultVisible = (field: Field<Row>) => field.required === true || field.defaultVisible === true;
  if (!pref) return allowed.map((field) => ({ field, visible: defaultVisible(field) }));
  const byId = new Map(allowed.map((field) => [field.id, field]));
  const named = pref.order.flatMap((id) => byId.get(id) ?? []);
  const known = new Set(pref.order);
  const hidden = new Set(pref.hidden);
  return [
    ...named.map((field) => ({ field, visible: field.required === true || !hidden.has(field.id) })),
    ...allowed.filter((field) => !known.has(field.id)).map((field) => ({ field, visible: defaultVisible(field) })),
  ].map((column) => {
    const storedWidth = pref.widths?.[column.field.id];
    return storedWidth === undefined ? column : { ...column, storedWidth };
  });
}

/** The preference that stores a layout: every column in order, the hidden ones, the resized widths. */
export function prefOf<Row>(layout: readonly LayoutColumn<Row>[]): ListPref {
  return withWidths(
    {
      v: 1,
      order: layout.map((column) => column.field.id),
      hidden: layout.filter((column) => !column.visible).map((column) => column.field.id),
    },
    Object.fromEntries(layout.flatMap((column) => (column.storedWidth === undefined ? [] : [[column.field.id, column.storedWidth]]))),
  );
}

/** Changes the column chooser and the header menu make; each answers the new layout. */
export const layoutChanges = {
  setVisible<Row>(layout: readonly LayoutColumn<Row>[], id: string, visible: boolean): LayoutColumn<Row>[] {
    return layout.map((column) => (column.field.id === id && column.field.required !== true ? { ...column, visible } : column));
  },
  /** Moves a column one place up (-1) or down (+1); at an edge nothing changes. */
  move<Row>(layout: readonly LayoutColumn<Row>[], id: string, step: -1 | 1): LayoutColumn<Row>[] {
    const from = layout.findIndex((column) => column.field.id === id);
    const to = from + step;
    if (from < 0 || to < 0 || to >= layout.length) return [...layout];
    const moved = [...layout];
    [moved[from], moved[to]] = [moved[to]!, moved[from]!];
    return moved;
  },
  resize<Row>(layout: readonly LayoutColumn<Row>[], id: string, width: number): LayoutColumn<Row>[] {
    return layout.map((column) => (column.field.id === id ? { ...column, storedWidth: Math.max(1, Math.round(width)) } : column));
  },
  resetWidth<Row>(layout: readonly LayoutColumn<Row>[], id: string): LayoutColumn<Row>[] {
    return layout.map((column) => (column.field.id === id ? withoutWidth(column) : column));
  },
  /** Forgets every stored width; order and visibility stay. */
  resetWidths<Row>(layout: readonly LayoutColumn<Row>[]): LayoutColumn<Row>[] {
    return layout.map(withoutWidth);
  },
};

function withoutWidth<Row>({ storedWidth: _dropped, ...column }: LayoutColumn<Row>): LayoutColumn<Row> {
  return column;
}

/** "Masquer la colonne" is offered on a non-required column while more than one column shows. */
export const canHide = <Row>(layout: readonly LayoutColumn<Row>[], id: string) =>
  layout.some((column) => column.field.id === id && column.visible && column.field.required !== true) &&
  layout.filter((column) => column.visible).length > 1;

/** Where a column's content sits: at the end for amounts and numbers unless the field says otherwise. */
export const alignOf = <Row>(field: Field<Row>) => field.align ?? (field.type === 'money' || field.type === 'number' ? 'end' : 'start');

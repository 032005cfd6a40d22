/** What a key pressed on a focused row asks for; null when the key is not the table's. */
export type RowKeyAction = { kind: 'focus'; index: number } | { kind: 'open' } | { kind: 'toggle' } | { kind: 'toggle-range' };

export interface RowKey {
  key: string;
  shiftKey: boolean;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
}

/** The table's keys on a focused row; any chord with Command, Control or Option is left to others. */
export function rowKeyAction(event: RowKey, index: number, count: number): RowKeyAction | null {
  if (event.ctrlKey || event.metaKey || event.altKey || count === 0) return null;
  const focus = (to: number) => ({ kind: 'focus', index: Math.min(count - 1, Math.max(0, to)) }) as const;
  switch (event.key) {
    case 'ArrowDown':
    case 'j':
      return focus(index + 1);
    case 'ArrowUp':
    case 'k':
      return focus(index - 1);
    case 'Home':
      return focus(0);
    case 'End':
      return focus(count - 1);
    case 'Enter':
      return { kind: 'open' };
    case 'x':
      return { kind: 'toggle' };
    case 'X':
      return event.shiftKey ? { kind: 'toggle-range' } : null;
    default:
      return null;
  }
}

/**
 * Shift+x: every selectable row from the last toggled one to the pressed one takes the state the
 * pressed row takes (selected when it was not, cleared when it was). Without a last toggled row
 * still shown, only the pressed row toggles.
 */
export function toggleRange(
  selected: ReadonlySet<string>,
  orderedIds: readonly string[],
  anchorId: string | null,
  pressedId: string,
  isSelectable: (id: string) => boolean = () => true,
): Set<string> {
  const to = orderedIds.indexOf(pressedId);
  const anchor = anchorId === null ? -1 : orderedIds.indexOf(anchorId);
  const from = anchor < 0 ? to : anchor;
  const select = !selected.has(pressedId);
  const next = new Set(selected);
  for (const id of orderedIds.slice(Math.min(from, to), Math.max(from, to) + 1)) {
    if (!isSelectable(id)) continue;
    if (select) next.add(id);
    else next.delete(id);
  }
  return next;
}

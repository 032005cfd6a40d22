/** The tile an arrow key moves to in a grid read row by row; the same tile at an edge. */
export function gridStep(index: number, key: 'ArrowLeft' | 'ArrowRight' | 'ArrowUp' | 'ArrowDown', columns: number, count: number): number {
  if (count === 0) return -1;
  const step = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -columns, ArrowDown: columns }[key];
  const next = index + step;
  return next < 0 || next >= count ? index : next;
}

export const GRID_KEYS = ['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown'] as const;

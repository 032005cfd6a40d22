/** How a document's pages fit the preview pane: pure sizes, no drawing. */

/** Inner padding of the pane, on each side, in CSS pixels. */
export const PREVIEW_PADDING = 16;
/** Below this much room nothing is drawn (a pane being laid out, or folded away). */
export const MIN_DRAWABLE = 80;

/** The room pages are fitted into; `height` null when they fit the width only. */
export interface FitArea {
  width: number;
  height: number | null;
}

export interface PageSize {
  width: number;
  height: number;
}

const available = (outer: number) => outer - 2 * PREVIEW_PADDING;

/** Whether pages also fit the pane's height: decided once, on the first draw, from its height then. */
export function fitsHeight(paneHeight: number): boolean {
  return available(paneHeight) >= MIN_DRAWABLE;
}

/** The room for the pages in a pane of this size, or null while there is too little to draw. */
export function fitArea(paneWidth: number, paneHeight: number, fitHeight: boolean): FitArea | null {
  const width = available(paneWidth);
  if (width < MIN_DRAWABLE) return null;
  return { width, height: fitHeight ? available(paneHeight) : null };
}

/** Two areas draw the same pages exactly when their keys are equal. */
export function areaKey(area: FitArea): string {
  return `${area.width}x${area.height ?? '-'}`;
}

/** The page's scale in the area: shrunk to fit, never enlarged beyond its natural size. */
export function pageScale(page: PageSize, area: FitArea): number {
  const byHeight = area.height === null ? Infinity : area.height / page.height;
  return Math.min(area.width / page.width, byHeight, 1);
}

/** Every size of the screens is given in units of this frame. */
export const DESIGN_WIDTH = 1920;
export const DESIGN_HEIGHT = 1080;
const UNIT_FLOOR = 0.6;
const UNIT_CEILING = 1.25;

/** Pixels per design unit for a window, with the device's zoom (100 outside LAN mode). */
export function unitOf(width: number, height: number, zoomPercent: number): number {
  const fit = Math.min(width / DESIGN_WIDTH, height / DESIGN_HEIGHT);
  return Math.min(UNIT_CEILING, Math.max(UNIT_FLOOR, fit)) * (zoomPercent / 100);
}

/** Text never shrinks below 20 px at the device's zoom, nor below 14 px. */
export const textPx = (size: number, unit: number, zoomPercent: number): number => Math.max(size * unit, (20 * zoomPercent) / 100, 14);

/** A touch target never shrinks below its own floor at the device's zoom (56 px for keys and buttons), nor below 40 px. */
export const targetPx = (size: number, unit: number, zoomPercent: number, floor = 56): number =>
  Math.max(size * unit, (floor * zoomPercent) / 100, 40);

import type { DisplayTexts } from '../texts';
import { stepZoom, ZOOM_DEFAULT, ZOOM_MAX, ZOOM_MIN } from './zoom';

/** Minus, the percentage (a press resets it) and plus; labelled in the device's browser language. */
export function ZoomControl({ zoom, onZoom, t }: { zoom: number; onZoom(percent: number): void; t: DisplayTexts }) {
  const size = Math.max(40, (56 * zoom) / 100);
  const style = { minWidth: size, minHeight: size, fontSize: Math.max(14, (20 * zoom) / 100) };
  return (
    <div className="cd-zoom" role="group">
      <button type="button" style={style} aria-label={t('zoom_out')} disabled={zoom <= ZOOM_MIN} onClick={() => onZoom(stepZoom(zoom, -1))}>
        −
      </button>
      <button type="button" style={style} aria-label={t('zoom_reset', { percent: ZOOM_DEFAULT })} onClick={() => onZoom(ZOOM_DEFAULT)}>
        {zoom} %
      </button>
      <button type="button" style={style} aria-label={t('zoom_in')} disabled={zoom >= ZOOM_MAX} onClick={() => onZoom(stepZoom(zoom, 1))}>
        +
      </button>
    </div>
  );
}

import { OverlayFrame, type OverlayFrameProps } from './overlay/OverlayFrame';

interface DialogProps extends OverlayFrameProps {
  open: boolean;
  /** Pixels; 460 by default, never wider than the window. */
  width?: number;
  /** The unsaved-changes and training dialogs sit above ordinary ones, the forced update above all. */
  layer?: 'modal' | 'unsaved' | 'trainingDialog' | 'forcedUpdate';
}

export function Dialog({ open, width = 460, layer = 'modal', ...frame }: DialogProps) {
  if (!open) return null;
  return <OverlayFrame kind="dialog" layer={layer} panelStyle={{ width: `min(${width}px, calc(100vw - 32px))` }} {...frame} />;
}

import { layout } from '../theme';
import { OverlayFrame, type OverlayFrameProps } from './overlay/OverlayFrame';

interface DrawerProps extends OverlayFrameProps {
  open: boolean;
  width?: keyof typeof layout.sheet;
}

/** A panel sliding in from the right edge, over the screen and under dialogs. */
export function Drawer({ open, width = 'sm', ...frame }: DrawerProps) {
  if (!open) return null;
  return <OverlayFrame kind="drawer" layer="drawer" panelStyle={{ width: `min(${layout.sheet[width]}, 100vw)` }} {...frame} />;
}

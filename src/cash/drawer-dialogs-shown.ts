import { createValueSignal } from '../services/signals.ts';

/** The drawer dialogs up at the till, for the frame: the update offer waits while one shows. */
export interface DrawerDialogsShown {
  opening: boolean;
  closing: boolean;
  endOfDay: boolean;
}

export const NO_DRAWER_DIALOG: DrawerDialogsShown = { opening: false, closing: false, endOfDay: false };

export const drawerDialogsShown = createValueSignal<DrawerDialogsShown>(
  NO_DRAWER_DIALOG,
  (a, b) => a.opening === b.opening && a.closing === b.closing && a.endOfDay === b.endOfDay,
);

import { useSyncExternalStore } from 'react';
import { platform, type Setting } from '../../platform';
import { storedTraining } from '../../services/stored-identity.ts';
import { createFanOut, createLocalDisplayLink, type DisplayLink } from '../protocol';
import { CustomerDisplayController } from './customer-display-controller';
import { connectReceiptPanel } from './receipt-panel-connection';
import { receiptDisplayLink } from '../../till/receipt/receipt-display-link.ts';
import { createTillLanLink } from '../lan/lan-access.ts';

export interface DisplayAccessOptions {
  setting: Setting;
  inTraining: () => boolean;
  createLink: () => DisplayLink;
}

export interface DisplayAccess {
  /** Runs one use of the display; without a controller nothing happens, and a failure never reaches the caller. */
  use(action: (controller: CustomerDisplayController) => void): void;
  isDisplayPresent(): boolean;
  subscribePresence(listener: () => void): () => void;
}

/**
 * The till's one controller, made on first use; none on phones and tablets. During training the
 * screens get none, and the displays are sent to the welcome screen once.
 */
export function createDisplayAccess(options: DisplayAccessOptions): DisplayAccess {
  let controller: CustomerDisplayController | null | undefined;
  let idledForTraining = false;

  const controllerOf = (): CustomerDisplayController | null => {
    if (controller !== undefined) return controller;
    controller = null;
    if (options.setting === 'mobile') return null;
    try {
      controller = new CustomerDisplayController(options.createLink());
      connectReceiptPanel(controller, receiptDisplayLink);
    } catch {
      // No transport here: the till works on without a display.
    }
    return controller;
  };

  const forScreens = (): CustomerDisplayController | null => {
    const found = controllerOf();
    if (!found) return null;
    if (!options.inTraining()) {
      idledForTraining = false;
      return found;
    }
    if (!idledForTraining) {
      idledForTraining = true;
      found.idle();
    }
    return null;
  };

  return {
    use(action) {
      try {
        const found = forScreens();
        if (found) action(found);
      } catch {
        // What the customer sees must never break what the cashier does.
      }
    },
    isDisplayPresent() {
      try {
        return !options.inTraining() && (controllerOf()?.isDisplayPresent() ?? false);
      } catch {
        return false;
      }
    },
    subscribePresence(listener) {
      try {
        return controllerOf()?.subscribePresence(listener) ?? (() => {});
      } catch {
        return () => {};
      }
    },
  };
}

export const customerDisplay = createDisplayAccess({
  setting: platform.setting,
  inTraining: () => storedTraining() !== null,
  // The LAN displays join inside the application and outside training.
  createLink: () =>
    createFanOut([createLocalDisplayLink('till'), ...(platform.setting === 'desktop' && storedTraining() === null ? [createTillLanLink()] : [])]),
});

/** Whether a display is present, for the screens that offer to use it. */
export function useDisplayPresent(access: DisplayAccess = customerDisplay): boolean {
  return useSyncExternalStore(access.subscribePresence, access.isDisplayPresent);
}

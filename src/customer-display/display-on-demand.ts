/**
 * The customer display's controller and window manager, fetched once the first screen shows: the
 * sign-in path never needs them before it draws.
 */
import { onDemand } from '../boot/on-demand.ts';
import type { CustomerDisplayController } from './controller/customer-display-controller';

const loadAccess = onDemand('the customer display', () => import('./controller/display-access').then((module) => module.customerDisplay));
const loadWindows = onDemand('the display windows', () => import('./windows/display-windows.ts').then((module) => module.runDisplayWindows));

/**
 * Runs one use of the display once its controller is in, after the uses asked for before it. A
 * display that cannot be fetched is left out, as one without a transport; the next use tries again.
 */
export function withDisplay(action: (controller: CustomerDisplayController) => void): void {
  loadAccess().then(
    (access) => access.use(action),
    () => {},
  );
}

/** Keeps the display windows in step once fetched; the stop returned also holds before they are in. */
export function runDisplayWindowsOnDemand(): () => void {
  let stop: (() => void) | null = null;
  let stopped = false;
  loadWindows().then(
    (run) => {
      if (!stopped) stop = run();
    },
    () => {},
  );
  return () => {
    stopped = true;
    stop?.();
  };
}

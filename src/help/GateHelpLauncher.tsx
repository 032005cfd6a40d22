import { onDemandComponent } from '../boot/OnDemand';
import { partLoader } from '../navigation/screen-modules.ts';

/**
 * The help launcher of the screens before the till opens, fetched with its texts as they first
 * draw: the sign-in screen is the page's first load and carries none of it.
 */
export const GateHelpLauncher = onDemandComponent(
  partLoader('help', 'the help launcher', () => import('./HelpLauncher').then((module) => module.HelpLauncher)),
  <span className="tv-help-launcher-slot" aria-hidden="true" />,
);

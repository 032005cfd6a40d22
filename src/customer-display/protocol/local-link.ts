import { platform, type Platform } from '../../platform';
import { createBrowserChannelLink } from './browser-channel-link';
import type { DisplayLink, DisplaySide } from './display-link';
import { createHostEventLink } from './host-event-link';

/** The link to the other window on this computer: host events inside the application, else the browser channel. */
export function createLocalDisplayLink(side: DisplaySide, host: Platform = platform): DisplayLink {
  return host.setting === 'browser' ? createBrowserChannelLink(side) : createHostEventLink(side, host);
}

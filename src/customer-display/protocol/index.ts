export * from './messages';
export { nextSeq } from './seq';
export type { DisplayHandler, DisplayLink, DisplaySide, DisplaySource } from './display-link';
export {
  createHostEventLink,
  DISPLAY_TO_TILL_EVENT,
  DISPLAY_WINDOW_LABEL,
  TILL_TO_DISPLAY_EVENT,
  TILL_WINDOW_LABEL,
  type HostEvents,
} from './host-event-link';
export { createBrowserChannelLink, DISPLAY_CHANNEL_NAME } from './browser-channel-link';
export { createFanOut } from './fan-out';
export { createLocalDisplayLink } from './local-link';

// One side of the browser channel between a till and its display pop-up, driven by the browser
// test: window.openLink(side), window.post(message), window.heard (each message with its source).
import { createBrowserChannelLink } from '../../src/customer-display/protocol/browser-channel-link';
import type { DisplayLink, DisplaySide } from '../../src/customer-display/protocol/display-link';
import type { DisplayMessage } from '../../src/customer-display/protocol/messages';

declare global {
  interface Window {
    openLink(side: DisplaySide): void;
    post(message: DisplayMessage): void;
    closeLink(): void;
    heard: [unknown, string][];
  }
}

let link: DisplayLink | undefined;
window.heard = [];
window.openLink = (side) => {
  link = createBrowserChannelLink(side);
  link.subscribe((message, source) => window.heard.push([message, source]));
};
window.post = (message) => link!.post(message);
window.closeLink = () => link!.close();

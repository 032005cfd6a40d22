import type { TFunction } from 'i18next';
import { pushToast } from '../components';
import { openExternal } from '../documents/document.service.ts';
import { openableLink, shownAddress } from './help-links.ts';
import { supportEmail } from './support-address.ts';

/** A failure to leave the till stays long enough to copy the address by hand. */
const FAILURE_TOAST_MS = 20_000;

const warn = (message: string, testId: string) => pushToast({ message, tone: 'warning', durationMs: FAILURE_TOAST_MS, testId });

/** Opens an article's link through the host's opener; a link of another kind is never opened. */
export async function openHelpLink(href: string, t: TFunction): Promise<void> {
  const url = openableLink(href);
  if (!url) return;
  try {
    await openExternal(url.href);
  } catch {
    warn(t('help.link_failed', { address: shownAddress(url) }), 'help-link-failed');
  }
}

/** The system mail client towards the support address, with `body` written in when given. */
export async function openSupportMail(t: TFunction, body?: string): Promise<void> {
  try {
    await openExternal(`mailto:${supportEmail}${body ? `?body=${encodeURIComponent(body)}` : ''}`);
  } catch {
    warn(t('help.mail_failed', { address: supportEmail }), 'help-mail-failed');
  }
}

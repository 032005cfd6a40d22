/**
 * The support staff's mailbox, a build setting (`VITE_TARVO_SUPPORT_EMAIL`). Development builds
 * without one write to a mailbox of a `.test` domain, which never resolves.
 */
export const DEVELOPMENT_SUPPORT_EMAIL = 'support@tarvo.test';

export const supportEmail: string = (import.meta.env.VITE_TARVO_SUPPORT_EMAIL || DEVELOPMENT_SUPPORT_EMAIL).trim();

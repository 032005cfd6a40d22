/**
 * Keeps the signed-in user's account language in step with the language chosen on the till,
 * so a user finds their language on any till.
 */
export interface AccountSession {
  /** True with a real session token; false in training or signed out. */
  isRealSession(): boolean;
  /** PATCH `/users/me` with `{ locale }`. */
  patchLocale(locale: string): Promise<void>;
}

export interface AccountLanguageSync {
  /** The session store calls this when it reads the account (GET `/users/me`, sign-in reply). */
  accountLanguageKnown(locale: string): void;
  /** The language-changed listener. */
  languageChanged(language: string): void;
  attach(session: AccountSession | null): void;
}

export function createAccountLanguageSync(applyLanguage: (language: string) => unknown): AccountLanguageSync {
  let session: AccountSession | null = null;
  let known: string | null = null;
  let applied: string | null = null;

  return {
    attach(next) {
      session = next;
    },
    accountLanguageKnown(locale) {
      known = locale;
      applied = locale;
      applyLanguage(locale);
    },
    languageChanged(language) {
      if (!session?.isRealSession() || known === null || language === applied) return;
      const before = { known, applied };
      known = language;
      applied = language;
      session.patchLocale(language).catch((error: unknown) => {
        known = before.known;
        applied = before.applied;
        console.warn('account locale sync failed', error);
      });
    },
  };
}

import { createAccountLanguageSync, type AccountLanguageSync } from './account-sync';
import { createTranslations, type Translations } from './engine';
import { saveLanguage } from './language-preference';

/** The interface's one translation engine. */
export const translations = createTranslations();

/** The account side of the language choice; the session store attaches itself once signed in. */
export const accountLanguage = createAccountLanguageSync((language) => {
  if (translations.i18n.language === language) return;
  translations.changeLanguage(language).catch((error: unknown) => console.warn('account language not loaded', error));
});

/** Installed once the start language is settled, so the start itself is neither saved nor synced. */
export function installLanguageListeners(engine: Translations, account: AccountLanguageSync, storage: Storage): void {
  engine.i18n.on('languageChanged', (language: string) => saveLanguage(language, storage));
  engine.i18n.on('languageChanged', (language: string) => account.languageChanged(language));
}

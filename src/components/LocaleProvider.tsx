import { createContext, useContext, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { widgetLocale } from '../i18n/languages';

const LocaleContext = createContext('fr-FR');

/** Gives the widget kit the locale of the current language (`de-DE`), following its changes. */
export function LocaleProvider({ children }: { children: ReactNode }) {
  const { i18n } = useTranslation();
  return <LocaleContext.Provider value={widgetLocale(i18n.language)}>{children}</LocaleContext.Provider>;
}

export function useWidgetLocale(): string {
  return useContext(LocaleContext);
}

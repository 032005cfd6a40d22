// What a gallery page showing one of the till's screens sets up around it: the theme, the texts of
// the screen's part in the page's language (?lang=, French by default), euros in France, a session.
// A page imports it first, so that the theme's sheet comes before the screens' own, as in the till.
import '../../src/theme.css';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import type { ReactNode } from 'react';
import { createRoot } from 'react-dom/client';
import { I18nextProvider } from 'react-i18next';
import { LocaleProvider } from '../../src/components';
import { translations } from '../../src/i18n';
import { namespacesOf, type OnDemandPartName } from '../../src/i18n/on-demand-namespaces';
import { setMoneyContext } from '../../src/money/money';
import { adopt } from '../../src/services/session.service';
import { NavigationProvider } from '../../src/shell/navigation-state';
import { installTheme } from '../../src/theme-sheet';

/** Readies the page for a screen of the given part, in the language its address asks for. */
export async function prepareScreenPage(part: OnDemandPartName): Promise<void> {
  const language = new URLSearchParams(location.search).get('lang') ?? 'fr';
  installTheme();
  await translations.changeLanguage(language).catch(() => {});
  await translations.loadNamespaces(namespacesOf(part));
  setMoneyContext({ currency: 'EUR', locale: language === 'fr' ? 'fr-FR' : language, legal_country_code: 'FR' });
  adopt('gallery-token', language);
}

/** Shows the screen within the texts, locale, queries (a refusal shows at once, not after retries) and navigation the till gives it, then marks the page ready. */
export function renderScreenPage(screen: ReactNode): void {
  createRoot(document.getElementById('root')!).render(
    <I18nextProvider i18n={translations.i18n}>
      <LocaleProvider>
        <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>
          <NavigationProvider access={null}>{screen}</NavigationProvider>
        </QueryClientProvider>
      </LocaleProvider>
    </I18nextProvider>,
  );
  document.body.dataset.ready = 'true';
}

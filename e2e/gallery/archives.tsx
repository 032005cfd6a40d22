// The closures screen with its archive dialog open, the service's answers played by the page's
// routes, for looking at in a real browser: ?lang=en
import '../../src/theme.css';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { createRoot } from 'react-dom/client';
import { I18nextProvider } from 'react-i18next';
import { ClosuresScreen } from '../../src/closures/ClosuresScreen';
import { LocaleProvider } from '../../src/components';
import { translations } from '../../src/i18n';
import { namespacesOf } from '../../src/i18n/on-demand-namespaces';
import { setMoneyContext } from '../../src/money/money';
import { adopt } from '../../src/services/session.service';
import { NavigationProvider } from '../../src/shell/navigation-state';
import { installTheme } from '../../src/theme-sheet';

const language = new URLSearchParams(location.search).get('lang') ?? 'fr';
installTheme();
await translations.changeLanguage(language).catch(() => {});
await translations.loadNamespaces(namespacesOf('clotures'));
setMoneyContext({ currency: 'EUR', locale: language === 'fr' ? 'fr-FR' : language, legal_country_code: 'FR' });
adopt('gallery-token', language);
location.hash = '#/closures?period=custom&from=2026-12-01&to=2026-12-14';
createRoot(document.getElementById('root')!).render(
  <I18nextProvider i18n={translations.i18n}>
    <LocaleProvider>
      <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>
        <NavigationProvider access={null}>
          <div style={{ height: '100vh' }}>
            <ClosuresScreen />
          </div>
        </NavigationProvider>
      </QueryClientProvider>
    </LocaleProvider>
  </I18nextProvider>,
);
document.body.dataset.ready = 'true';

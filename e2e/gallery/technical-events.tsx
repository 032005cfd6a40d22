// The closures screen's technical events view with the service's answers played by the page's
// routes, for looking at in a real browser: ?lang=de
import '../../src/theme.css';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { createRoot } from 'react-dom/client';
import { I18nextProvider } from 'react-i18next';
import { TechnicalEventsView } from '../../src/closures/TechnicalEventsView';
import { LocaleProvider } from '../../src/components';
import { translations } from '../../src/i18n';
import { namespacesOf } from '../../src/i18n/on-demand-namespaces';
import { setMoneyContext } from '../../src/money/money';
import { adopt } from '../../src/services/session.service';
import { installTheme } from '../../src/theme-sheet';

const language = new URLSearchParams(location.search).get('lang') ?? 'fr';
installTheme();
await translations.changeLanguage(language).catch(() => {});
await translations.loadNamespaces(namespacesOf('frame'));
setMoneyContext({ currency: 'EUR', locale: language === 'fr' ? 'fr-FR' : language, legal_country_code: 'FR' });
adopt('gallery-token', language);
createRoot(document.getElementById('root')!).render(
  <I18nextProvider i18n={translations.i18n}>
    <LocaleProvider>
      <QueryClientProvider client={new QueryClient()}>
        <div style={{ padding: 16 }}>
          <TechnicalEventsView />
        </div>
      </QueryClientProvider>
    </LocaleProvider>
  </I18nextProvider>,
);
document.body.dataset.ready = 'true';

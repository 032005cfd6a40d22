// The journal screen with the training journals of its rail, the service's answers played by the page's
// routes, for looking at in a real browser: ?lang=en
import '../../src/theme.css';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { createRoot } from 'react-dom/client';
import { I18nextProvider } from 'react-i18next';
import { JournalScreen } from '../../src/journal/JournalScreen';
import { LocaleProvider } from '../../src/components';
import { translations } from '../../src/i18n';
import { namespacesOf } from '../../src/i18n/on-demand-namespaces';
import { setMoneyContext } from '../../src/money/money';
import { adopt } from '../../src/services/session.service';
import { NavigationProvider } from '../../src/shell/navigation-state';
import { RecordPanelsProvider } from '../../src/shell/record-panels';
import { installTheme } from '../../src/theme-sheet';

const language = new URLSearchParams(location.search).get('lang') ?? 'fr';
installTheme();
await translations.changeLanguage(language).catch(() => {});
await translations.loadNamespaces(namespacesOf('journal'));
setMoneyContext({ currency: 'EUR', locale: language === 'fr' ? 'fr-FR' : language, legal_country_code: 'FR' });
adopt('gallery-token', language);
location.hash = '#/journal?period=custom&from=2026-12-01&to=2026-12-27';
createRoot(document.getElementById('root')!).render(
  <I18nextProvider i18n={translations.i18n}>
    <LocaleProvider>
      <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>
        <NavigationProvider access={null}>
          <RecordPanelsProvider>
            <div style={{ height: '100vh' }}>
              <JournalScreen />
            </div>
          </RecordPanelsProvider>
        </NavigationProvider>
      </QueryClientProvider>
    </LocaleProvider>
  </I18nextProvider>,
);
document.body.dataset.ready = 'true';

// The send to the accountant over a file, or the accounting section's accountant tab on the
// settings screen, with the service's answers played by the page's routes: ?lang=en&view=card
import '../../src/theme.css';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { createRoot } from 'react-dom/client';
import { I18nextProvider } from 'react-i18next';
import AccountantSendHost from '../../src/accountant/AccountantSendHost';
import { openAccountantSend } from '../../src/accountant';
import { LocaleProvider } from '../../src/components';
import { translations } from '../../src/i18n';
import { namespacesOf } from '../../src/i18n/on-demand-namespaces';
import { setMoneyContext } from '../../src/money/money';
import { adopt } from '../../src/services/session.service';
import { visibilityContext } from '../../src/settings/sections';
import { SettingsScreen } from '../../src/settings/SettingsScreen';
import { NavigationProvider } from '../../src/shell/navigation-state';
import { installTheme } from '../../src/theme-sheet';

const search = new URLSearchParams(location.search);
const language = search.get('lang') ?? 'fr';
const sending = search.get('view') !== 'card';
installTheme();
await translations.changeLanguage(language).catch(() => {});
await translations.loadNamespaces(namespacesOf('settings'));
setMoneyContext({ currency: 'EUR', locale: language === 'fr' ? 'fr-FR' : language, legal_country_code: 'FR' });
adopt('gallery-token', language);
if (!sending) location.hash = '#/settings/accounting/accountant';

const owner = visibilityContext({ role: 'owner' }, { training: false, desktopHost: false });
createRoot(document.getElementById('root')!).render(
  <I18nextProvider i18n={translations.i18n}>
    <LocaleProvider>
      <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>
        <NavigationProvider access={null}>
          <div style={{ height: '100vh' }}>
            <SettingsScreen visibility={owner} />
          </div>
          <AccountantSendHost />
        </NavigationProvider>
      </QueryClientProvider>
    </LocaleProvider>
  </I18nextProvider>,
);
if (sending) openAccountantSend({ file: { name: 'export-comptable_FEC_2026-12.txt', blob: new Blob(['JournalCode\tJournalLib\r\n']) } });
document.body.dataset.ready = 'true';

// The accounting settings section on the settings screen, or the closures screen's accounting
// export dialog, with the service's answers played by the page's routes: ?lang=en&view=export|accountant
import '../../src/theme.css';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { createRoot } from 'react-dom/client';
import { I18nextProvider } from 'react-i18next';
import { AccountingExportDialog } from '../../src/accounting/AccountingExportDialog';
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
const exporting = search.get('view') === 'export';
installTheme();
await translations.changeLanguage(language).catch(() => {});
await translations.loadNamespaces(namespacesOf(exporting ? 'clotures' : 'settings'));
setMoneyContext({ currency: 'EUR', locale: language === 'fr' ? 'fr-FR' : language, legal_country_code: 'FR' });
adopt('gallery-token', language);
if (!exporting) location.hash = search.get('view') === 'accountant' ? '#/settings/accounting/accountant' : '#/settings/accounting';

const owner = visibilityContext({ role: 'owner' }, { training: false, desktopHost: false });
createRoot(document.getElementById('root')!).render(
  <I18nextProvider i18n={translations.i18n}>
    <LocaleProvider>
      <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>
        <NavigationProvider access={null}>
          {exporting ? (
            <AccountingExportDialog days={{ from_day: '2026-12-01', to_day: '2026-12-27' }} onClose={() => {}} />
          ) : (
            <div style={{ height: '100vh' }}>
              <SettingsScreen visibility={owner} />
            </div>
          )}
        </NavigationProvider>
      </QueryClientProvider>
    </LocaleProvider>
  </I18nextProvider>,
);
document.body.dataset.ready = 'true';

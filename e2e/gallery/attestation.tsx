// The attestation settings section on the settings screen, with the service's answers played by
// the page's routes: ?lang=en
import '../../src/theme.css';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { createRoot } from 'react-dom/client';
import { I18nextProvider } from 'react-i18next';
import { LocaleProvider } from '../../src/components';
import { translations } from '../../src/i18n';
import { namespacesOf } from '../../src/i18n/on-demand-namespaces';
import { setMoneyContext } from '../../src/money/money';
import { adopt } from '../../src/services/session.service';
import { visibilityContext } from '../../src/settings/sections';
import { SettingsScreen } from '../../src/settings/SettingsScreen';
import { NavigationProvider } from '../../src/shell/navigation-state';
import { installTheme } from '../../src/theme-sheet';

const language = new URLSearchParams(location.search).get('lang') ?? 'fr';
installTheme();
await translations.changeLanguage(language).catch(() => {});
await translations.loadNamespaces(namespacesOf('settings'));
setMoneyContext({ currency: 'EUR', locale: language === 'fr' ? 'fr-FR' : language, legal_country_code: 'FR' });
adopt('gallery-token', language);
location.hash = '#/settings/attestation';

const owner = visibilityContext({ role: 'owner' }, { training: false, desktopHost: false, attestationApplies: true });
createRoot(document.getElementById('root')!).render(
  <I18nextProvider i18n={translations.i18n}>
    <LocaleProvider>
      <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>
        <NavigationProvider access={null}>
          <div style={{ height: '100vh' }}>
            <SettingsScreen visibility={owner} />
          </div>
        </NavigationProvider>
      </QueryClientProvider>
    </LocaleProvider>
  </I18nextProvider>,
);
document.body.dataset.ready = 'true';

// The customer-display settings page alone (this till's display, the shop's WiFi devices and the
// shop's texts), over whatever host bridge the page was given, with the shop's data already known:
// ?lang=de  ?role=operator  ?record=<JSON of the shop's display record>
import '../../src/theme.css';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { createRoot } from 'react-dom/client';
import { I18nextProvider } from 'react-i18next';
import { LocaleProvider } from '../../src/components';
import { CustomerDisplayPage } from '../../src/customer-display/settings/CustomerDisplayPage';
import { runDisplayWindows } from '../../src/customer-display/windows/display-windows';
import { translations } from '../../src/i18n';
import { namespacesOf } from '../../src/i18n/on-demand-namespaces';
import { queryKey } from '../../src/services/query-keys';
import { sessionState } from '../../src/services/session.service';
import { SettingsSaveScope } from '../../src/settings/page-save';
import { installTheme } from '../../src/theme-sheet';

installTheme();
const search = new URLSearchParams(location.search);
await translations.changeLanguage(search.get('lang') ?? 'fr').catch(() => {});
// The section shows in the settings screen, whose texts come with it.
await translations.loadNamespaces(namespacesOf('settings'));
runDisplayWindows();

// What the service would answer, known before the first render: nothing is fetched.
const client = new QueryClient({ defaultOptions: { queries: { staleTime: Infinity, retry: false } } });
const token = sessionState().token;
client.setQueryData(['me', token], { id: 'u1', role: search.get('role') ?? 'owner', permissions: {}, locale: 'fr', first_name: 'Léa' });
client.setQueryData(['establishment', token], { id: 's1', name: 'Cycles Démo', commercial_name: 'Cycles Démo — Lyon', currency: 'EUR', locale: 'fr', legal_country_code: 'FR', went_live_at: null, logo_url: null });
client.setQueryData(
  queryKey('customerDisplaySettings', token),
  JSON.parse(search.get('record') ?? 'null') ?? {
    welcome_line_1: null, welcome_line_2: null, thanks_message: null, review_url: null, review_caption: null,
    offer_self_entry: true, offer_language_menu: true, offer_receipt_email: true, offer_receipt_qr: true,
  },
);

createRoot(document.getElementById('root')!).render(
  <QueryClientProvider client={client}>
    <I18nextProvider i18n={translations.i18n}>
      <LocaleProvider>
        {/* A scrolling page, as the settings screen is: the save bar stays at its bottom. */}
        <div style={{ height: '100vh', overflow: 'auto' }}>
          <div style={{ maxWidth: 720, margin: '24px auto' }}>
            <SettingsSaveScope>
              <CustomerDisplayPage />
            </SettingsSaveScope>
          </div>
        </div>
      </LocaleProvider>
    </I18nextProvider>
  </QueryClientProvider>,
);
document.body.dataset.ready = 'true';

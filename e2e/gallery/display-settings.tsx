// The customer-display settings section alone, over whatever host bridge the page was given:
// ?lang=de
import '../../src/theme.css';
import { createRoot } from 'react-dom/client';
import { I18nextProvider } from 'react-i18next';
import { LocaleProvider } from '../../src/components';
import { CustomerDisplaySection } from '../../src/customer-display/windows/CustomerDisplaySection';
import { runDisplayWindows } from '../../src/customer-display/windows/display-windows';
import { translations } from '../../src/i18n';
import { namespacesOf } from '../../src/i18n/on-demand-namespaces';
import { installTheme } from '../../src/theme-sheet';

installTheme();
await translations.changeLanguage(new URLSearchParams(location.search).get('lang') ?? 'fr').catch(() => {});
// The section shows in the settings screen, whose texts come with it.
await translations.loadNamespaces(namespacesOf('settings'));
runDisplayWindows();
createRoot(document.getElementById('root')!).render(
  <I18nextProvider i18n={translations.i18n}>
    <LocaleProvider>
      <div style={{ maxWidth: 760, margin: '24px auto' }}>
        <CustomerDisplaySection />
      </div>
    </LocaleProvider>
  </I18nextProvider>,
);
document.body.dataset.ready = 'true';

// The accounting settings section on the settings screen, or the closures screen's accounting
// export dialog, with the service's answers played by the page's routes: ?lang=en&view=export|accountant
import { prepareScreenPage, renderScreenPage } from './screen-page';
import { AccountingExportDialog } from '../../src/accounting/AccountingExportDialog';
import { visibilityContext } from '../../src/settings/sections';
import { SettingsScreen } from '../../src/settings/SettingsScreen';

const view = new URLSearchParams(location.search).get('view');
const exporting = view === 'export';
await prepareScreenPage(exporting ? 'clotures' : 'settings');
if (!exporting) location.hash = view === 'accountant' ? '#/settings/accounting/accountant' : '#/settings/accounting';

const owner = visibilityContext({ role: 'owner' }, { training: false, desktopHost: false });
renderScreenPage(
  exporting ? (
    <AccountingExportDialog days={{ from_day: '2026-12-01', to_day: '2026-12-27' }} onClose={() => {}} />
  ) : (
    <div style={{ height: '100vh' }}>
      <SettingsScreen visibility={owner} />
    </div>
  ),
);

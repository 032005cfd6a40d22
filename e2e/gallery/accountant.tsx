// The send to the accountant over a file, or the accounting section's accountant tab on the
// settings screen, with the service's answers played by the page's routes: ?lang=en&view=card
import { prepareScreenPage, renderScreenPage } from './screen-page';
import AccountantSendHost from '../../src/accountant/AccountantSendHost';
import { openAccountantSend } from '../../src/accountant';
import { visibilityContext } from '../../src/settings/sections';
import { SettingsScreen } from '../../src/settings/SettingsScreen';

const sending = new URLSearchParams(location.search).get('view') !== 'card';
await prepareScreenPage('settings');
if (!sending) location.hash = '#/settings/accounting/accountant';

const owner = visibilityContext({ role: 'owner' }, { training: false, desktopHost: false });
renderScreenPage(
  <>
    <div style={{ height: '100vh' }}>
      <SettingsScreen visibility={owner} />
    </div>
    <AccountantSendHost />
  </>,
);
if (sending) openAccountantSend({ file: { name: 'export-comptable_FEC_2026-12.txt', blob: new Blob(['JournalCode\tJournalLib\r\n']) } });

// The attestation settings section on the settings screen, with the service's answers played by
// the page's routes: ?lang=en
import { prepareScreenPage, renderScreenPage } from './screen-page';
import { visibilityContext } from '../../src/settings/sections';
import { SettingsScreen } from '../../src/settings/SettingsScreen';

await prepareScreenPage('settings');
location.hash = '#/settings/attestation';

const owner = visibilityContext({ role: 'owner' }, { training: false, desktopHost: false, attestationApplies: true });
renderScreenPage(
  <div style={{ height: '100vh' }}>
    <SettingsScreen visibility={owner} />
  </div>,
);

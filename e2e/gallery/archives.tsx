// The closures screen with its archive dialog open, the service's answers played by the page's
// routes, for looking at in a real browser: ?lang=en
import { prepareScreenPage, renderScreenPage } from './screen-page';
import { ClosuresScreen } from '../../src/closures/ClosuresScreen';

await prepareScreenPage('clotures');
location.hash = '#/closures?period=custom&from=2026-12-01&to=2026-12-14';
renderScreenPage(
  <div style={{ height: '100vh' }}>
    <ClosuresScreen />
  </div>,
);

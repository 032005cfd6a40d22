// The journal screen with the training journals of its rail, the service's answers played by the page's
// routes, for looking at in a real browser: ?lang=en
import { prepareScreenPage, renderScreenPage } from './screen-page';
import { JournalScreen } from '../../src/journal/JournalScreen';
import { RecordPanelsProvider } from '../../src/shell/record-panels';

await prepareScreenPage('journal');
location.hash = '#/journal?period=custom&from=2026-12-01&to=2026-12-27';
renderScreenPage(
  <RecordPanelsProvider>
    <div style={{ height: '100vh' }}>
      <JournalScreen />
    </div>
  </RecordPanelsProvider>,
);

// The closures screen's markings dialog, with the service's answers played by the page's routes: ?lang=en
import { prepareScreenPage, renderScreenPage } from './screen-page';
import { MarkingsDialog } from '../../src/markings/MarkingsDialog';

await prepareScreenPage('clotures');
renderScreenPage(<MarkingsDialog onClose={() => {}} />);

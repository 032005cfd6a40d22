import { partLoader } from '../navigation/screen-modules.ts';
import { onDemandBody } from '../shell/on-demand-body';
import type { RecordPanelBodies } from '../shell/record-panels';

// Fetched with its texts when a panel first shows a customer, not with the frame.
const bodies = partLoader('customerRecords', 'the customer sheet', () => import('./record-panel-bodies'));

export const customerRecordBodies: RecordPanelBodies = {
  customer: onDemandBody(async () => (await bodies()).CustomerPanel),
};

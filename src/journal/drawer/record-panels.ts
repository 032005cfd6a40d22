import { partLoader } from '../../navigation/screen-modules.ts';
import { onDemandBody } from '../../shell/on-demand-body';
import type { RecordPanelBodies } from '../../shell/record-panels';

// Fetched with their texts when a panel first shows a sale or an entry, not with the frame.
const bodies = partLoader('journalRecords', 'the journal records', () => import('./record-panel-bodies'));

export const journalRecordBodies: RecordPanelBodies = {
  sale: onDemandBody(async () => (await bodies()).SalePanel),
  entry: onDemandBody(async () => (await bodies()).EntryPanel),
};

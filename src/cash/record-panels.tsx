import { partLoader } from '../navigation/screen-modules.ts';
import { onDemandBody } from '../shell/on-demand-body';
import type { RecordPanelBodies } from '../shell/record-panels';

// Fetched with their texts when a panel first shows one of them, not with the frame.
const bodies = partLoader('cashRecords', 'the cash records', () => import('./record-panel-bodies'));

export const cashRecordBodies: RecordPanelBodies = {
  cash_movement: onDemandBody(async () => (await bodies()).CashMovementPanel),
  cheque: onDemandBody(async () => (await bodies()).ChequePanel),
  cheque_deposit: onDemandBody(async () => (await bodies()).ChequeDepositPanel),
};

import { lazy, Suspense, type ComponentType } from 'react';
import { Spinner } from '../components';
import { partLoader } from '../navigation/screen-modules.ts';
import type { RecordPanelBodies, RecordPanelBodyProps } from '../shell/record-panels';

// Fetched with their texts when a panel first shows one of them, not with the frame.
const bodies = partLoader('cashRecords', 'the cash records', () => import('./record-panel-bodies'));

function onDemand(load: () => Promise<ComponentType<RecordPanelBodyProps>>): ComponentType<RecordPanelBodyProps> {
  const Body = lazy(async () => ({ default: await load() }));
  return function OnDemandBody(props: RecordPanelBodyProps) {
    return (
      <Suspense fallback={<Spinner />}>
        <Body {...props} />
      </Suspense>
    );
  };
}

export const cashRecordBodies: RecordPanelBodies = {
  cash_movement: onDemand(async () => (await bodies()).CashMovementPanel),
  cheque: onDemand(async () => (await bodies()).ChequePanel),
  cheque_deposit: onDemand(async () => (await bodies()).ChequeDepositPanel),
};

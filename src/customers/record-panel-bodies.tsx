import type { RecordPanelBodyProps } from '../shell/record-panels';
import { CustomerSheet } from './sheet/CustomerSheet';

/** A customer's sheet shown in a panel over any screen. */
export function CustomerPanel({ id, setLabel, unavailable }: RecordPanelBodyProps) {
  return <CustomerSheet id={id} onLoaded={setLabel} onMissing={unavailable} />;
}

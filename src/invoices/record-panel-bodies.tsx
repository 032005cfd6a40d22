import type { RecordPanelBodyProps } from '../shell/record-panels';
import { InvoicePanel } from './InvoicePanel';
import { PlatformInvoicePanel } from './PlatformInvoicePanel';

// An invoice or a mirrored platform invoice shown in a panel over any screen.

export function InvoiceRecordPanel({ id, setLabel }: RecordPanelBodyProps) {
  return <InvoicePanel id={id} onLoaded={(number) => setLabel(number, number)} />;
}

export function PlatformInvoiceRecordPanel({ id, setLabel }: RecordPanelBodyProps) {
  return <PlatformInvoicePanel id={id} onLoaded={(number) => setLabel(number, number)} />;
}

import type { JournalEntry } from '@tarvo/caisse-core';
import { useTranslation } from 'react-i18next';
import { Drawer } from '../../components';
import { BookingPaymentInvoice } from '../../invoices/billing/BookingPaymentInvoice';
import { drawerSubtitle, drawerTitle } from './drawer-titles.ts';
import { CashMovementEntry, CashSessionEntry, CorrectionEntry, DepositCaptureEntry, PlatformEntry } from './EntryBodies';
import { RefundEntry } from './RefundEntry';
import './record-drawer.css';

const SESSION_TYPES = new Set(['session_open', 'session_close', 'cash_variance_justification']);
const MOVEMENT_TYPES = new Set(['cash_in', 'cash_out', 'bank_deposit', 'cheque_deposit']);

/** Any entry other than a sale, with what its type records. */
export function EntryDrawer({ entry, entries, onClose }: { entry: JournalEntry; entries: readonly JournalEntry[]; onClose(): void }) {
  const { t, i18n } = useTranslation();
  return (
    <Drawer open onClose={onClose} title={drawerTitle(entry, undefined, t)} subtitle={drawerSubtitle(entry, undefined, t, i18n.language)} width="sm" testId="entry-drawer">
      <div className="tv-record-drawer__entry" data-entry-type={entry.entry_type}>
        <EntryBody entry={entry} entries={entries} />
      </div>
    </Drawer>
  );
}

/** What the entry's type records. */
export function EntryBody({ entry, entries }: { entry: JournalEntry; entries: readonly JournalEntry[] }) {
  if (entry.entry_type === 'refund') return <RefundEntry refund={entry} entries={entries} />;
  if (entry.entry_type === 'correction') return <CorrectionEntry entry={entry} />;
  if (SESSION_TYPES.has(entry.entry_type)) return <CashSessionEntry entry={entry} entries={entries} />;
  if (MOVEMENT_TYPES.has(entry.entry_type)) return <CashMovementEntry entry={entry} />;
  if (entry.entry_type === 'deposit_capture') return <DepositCaptureEntry entry={entry} />;
  return (
    <>
      <PlatformEntry entry={entry} />
      {entry.entry_type === 'reservation.paid' && <BookingPaymentInvoice entryId={entry.id} />}
    </>
  );
}

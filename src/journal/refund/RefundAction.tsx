import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Spinner, Text } from '../../components';
import { usePermissions } from '../../permissions/use-permissions.ts';
import type { SaleDrawerState } from '../drawer/drawer-slots.ts';
import { useSaleRecord } from '../drawer/sale-record.api.ts';
import { capacitiesOf, useRefundableLines, type RefundableLines, type SaleRefundCapacities } from './refund.api.ts';
import { RefundForm } from './RefundForm';
import { heldUnansweredForm } from './refund-key-memory.ts';
import { tillReturnStarter } from './till-return-hook.ts';
import { useRefundForm } from './use-refund-form.ts';

/** Refunds cover the sale: nothing is left to give back. */
export const nothingLeftToRefund = (saleCents: number, refunds: readonly { amount_total_cents: number }[]) =>
  refunds.reduce((total, refund) => total + Math.abs(refund.amount_total_cents), 0) >= Math.abs(saleCents);

/** "Retour / échange": the till takes the sale back on its ticket when it can, else the journal's refund form opens. */
export function RefundAction(state: SaleDrawerState) {
  const { t } = useTranslation();
  const permissions = usePermissions();
  const [message, setMessage] = useState<string | null>(null);
  const [asking, setAsking] = useState(false);
  const { entry } = state;
  const allowed = permissions.has('can_refund') && entry !== null;
  const openForm = (saleEntry: NonNullable<typeof entry>) =>
    state.openForm(<RefundPanel saleId={state.saleId} saleEntryId={saleEntry.id} linkedToBooking={Boolean(saleEntry.tarvo_booking)} onClose={state.closeForm} />);
  // A refund of this sale whose outcome is open takes the drawer back to its form, on its selection, until it is retried or read again.
  useEffect(() => {
    if (allowed && heldUnansweredForm(entry.id)) openForm(entry);
  }, [allowed, entry?.id]);
  if (!allowed) return null;
  const nothingLeft = nothingLeftToRefund(entry.amount_total_cents, state.refunds);
  const press = async () => {
    if (nothingLeft) return setMessage(t('journal.refund_nothing_left'));
    const starter = tillReturnStarter.get();
    if (starter) {
      setAsking(true);
      const answer = await starter(state.saleId).finally(() => setAsking(false));
      if (answer.outcome === 'refused') return setMessage(answer.message);
      if (answer.outcome === 'started') return state.closeDrawer();
    }
    setMessage(null);
    openForm(entry);
  };
  return (
    <>
      <Button variant="outline" size="sm" softDisabled={nothingLeft} onClick={() => void press()} disabled={asking} title={nothingLeft ? t('journal.refund_nothing_left') : undefined} testId="sale-refund">
        {asking ? <Spinner /> : t('journal.refund_button')}
      </Button>
      {message && (
        <div data-testid="sale-refund-message">
          <Text size="caption" tone="warning">
            {message}
          </Text>
        </div>
      )}
    </>
  );
}

interface RefundPanelProps {
  saleId: string;
  saleEntryId: string;
  linkedToBooking: boolean;
  onClose: () => void;
}

/** The form, once the sale and its refundable lines are read. */
export function RefundPanel({ saleId, saleEntryId, linkedToBooking, onClose }: RefundPanelProps) {
  const { t } = useTranslation();
  const sale = useSaleRecord(saleId);
  if (sale.isError) return <PanelNotice text={t('journal.refund_lines_unreadable')} onClose={onClose} />;
  if (!sale.data) return <Spinner />;
  return <RefundLinesLoader saleEntryId={saleEntryId} sale={sale.data} capacities={capacitiesOf(sale.data, linkedToBooking)} onClose={onClose} />;
}

function RefundLinesLoader({ saleEntryId, sale, capacities, onClose }: { saleEntryId: string; sale: NonNullable<ReturnType<typeof useSaleRecord>['data']>; capacities: SaleRefundCapacities; onClose: () => void }) {
  const { t } = useTranslation();
  const lines = useRefundableLines(saleEntryId);
  if (lines.isError) return <PanelNotice text={t('journal.refund_lines_unreadable')} onClose={onClose} />;
  if (!lines.data) return <Spinner />;
  return <RefundFormHost saleEntryId={saleEntryId} sale={sale} refundable={lines.data} capacities={capacities} reload={lines.refetch} onClose={onClose} />;
}

interface RefundFormHostProps {
  saleEntryId: string;
  sale: NonNullable<ReturnType<typeof useSaleRecord>['data']>;
  refundable: RefundableLines;
  capacities: SaleRefundCapacities;
  reload: () => Promise<unknown>;
  onClose: () => void;
}

function RefundFormHost({ saleEntryId, sale, refundable, capacities, reload, onClose }: RefundFormHostProps) {
  const { t } = useTranslation();
  const form = useRefundForm(saleEntryId, refundable, capacities, reload);
  const nothing = refundable.lines.every((line) => line.refundable_quantity === 0);
  // An open outcome keeps its retry even when the lines read again show nothing left: it may be what went through.
  if (nothing && form.state.phase === 'idle') return <PanelNotice text={t('journal.refund_nothing_left')} onClose={onClose} />;
  return <RefundForm form={form} sale={sale} onClose={onClose} />;
}

function PanelNotice({ text, onClose }: { text: string; onClose: () => void }) {
  const { t } = useTranslation();
  return (
    <>
      <Callout tone="warning" testId="refund-notice">
        {text}
      </Callout>
      <Button variant="secondary" onClick={onClose} testId="refund-cancel">
        {t('journal.refund_cancel')}
      </Button>
    </>
  );
}

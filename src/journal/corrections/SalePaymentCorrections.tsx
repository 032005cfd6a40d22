import type { JournalEntry } from '@tarvo/caisse-core';
import { useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Spinner, VStack } from '../../components';
import { useSessionLookup } from '../../cash/cash.api.ts';
import { startReissue } from '../../invoices/billing/reissue-runs.ts';
import { usePermissions } from '../../permissions/use-permissions.ts';
import { storedTraining } from '../../services/stored-identity.ts';
import type { SaleDrawerState } from '../drawer/drawer-slots.ts';
import { useSaleRecord, type SaleRecord } from '../drawer/sale-record.api.ts';
import { correctionOfferOf, type CorrectableSale, type CorrectionOffer } from './payment-correction-form.ts';
import { PaymentCorrectionForm } from './PaymentCorrectionForm';

type SaleSeal = Pick<CorrectableSale, 'cash_session_id' | 'cash_session_open' | 'sale_closure'>;

/** Where the sale stands: from its listed entry (the sale as it is now), else from the live record. */
function sealOf(entry: JournalEntry | null, sale: SaleRecord | undefined): SaleSeal | null {
  if (entry?.sale_cash_session_id && entry.act_session_status) {
    return { cash_session_id: entry.sale_cash_session_id, cash_session_open: entry.act_session_status === 'open', sale_closure: entry.sale_closure ?? null };
  }
  if (sale?.cash_session_id && sale.cash_session_open !== undefined) return { cash_session_id: sale.cash_session_id, cash_session_open: sale.cash_session_open, sale_closure: sale.sale_closure ?? null };
  return null;
}

/** The live record as the form reads it: its payments as they stand now. */
const correctableSaleOf = (sale: SaleRecord): CorrectableSale => ({
  id: sale.id,
  cash_session_id: sale.cash_session_id ?? '',
  cash_session_open: sale.cash_session_open === true,
  sale_closure: sale.sale_closure ?? null,
  payments: sale.payments.map((payment) => ({ method: payment.method, payment_scheme: payment.payment_scheme ?? null, amount_cents: payment.amount_cents, received_cents: payment.received_cents ?? null })),
  invoice: sale.invoice,
  keyed_card_refund: sale.keyed_card_refund ?? null,
});

/** "Corriger" or "Régulariser" among the sale drawer's actions, as the sale's state and the viewer allow. */
export function SalePaymentCorrectionAction(state: SaleDrawerState) {
  const { t } = useTranslation();
  const permissions = usePermissions();
  const lookup = useSessionLookup();
  // Entering or leaving training reloads the page: read once.
  const [training] = useState(() => storedTraining() !== null);
  const seal = sealOf(state.entry, state.sale);
  const sealedHasPayments = (state.entry?.payload.payments ?? state.sale?.payments ?? []).length > 0;
  const offer =
    seal &&
    correctionOfferOf(
      seal,
      { canRefund: permissions.has('can_refund'), owner: permissions.isOwner, training, currentSessionId: lookup.state === 'open' ? lookup.session.id : null },
      sealedHasPayments,
    );
  if (!offer) return null;
  return (
    <Button
      variant="outline"
      onClick={() => state.openForm(<LivePaymentCorrection saleId={state.saleId} mode={offer} onClose={state.closeForm} />)}
      testId={`sale-payments-${offer}`}
    >
      {t(offer === 'correct' ? 'journal.payment_correction_correct' : 'journal.payment_correction_regularise')}
    </Button>
  );
}

/** The form over the sale as the service has it now; payments that cannot be read stop it there. */
function LivePaymentCorrection({ saleId, mode, onClose }: { saleId: string; mode: Exclude<CorrectionOffer, null>; onClose(): void }) {
  const { t } = useTranslation();
  const client = useQueryClient();
  const live = useSaleRecord(saleId);
  if (live.isError) {
    return (
      <VStack gap="sm">
        <Callout tone="error">{t('journal.regularisation_error_unreadable')}</Callout>
        <div>
          <Button variant="ghost" onClick={onClose}>
            {t('journal.payment_correction_cancel')}
          </Button>
        </div>
      </VStack>
    );
  }
  if (!live.data) return <Spinner />;
  const invoice = live.data.invoice;
  const done = ({ reissueInvoice }: { reissueInvoice: boolean }) => {
    if (reissueInvoice && invoice) void startReissue(client, saleId, invoice.id);
    onClose();
  };
  return <PaymentCorrectionForm sale={correctableSaleOf(live.data)} mode={mode} onDone={done} />;
}

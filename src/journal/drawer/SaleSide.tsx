import type { JournalEntry } from '@tarvo/caisse-core';
import { useTranslation } from 'react-i18next';
import { Text } from '../../components';
import { ProductDocumentsPanel } from '../../email/ProductDocumentsPanel';
import { useNavigation } from '../../shell/navigation-state';
import { SignedDocumentsList } from '../../signatures/SignedDocumentsList';
import { operationKey } from '../journal-rows.ts';
import { DrawerSection, RecordLink } from './drawer-parts';
import { SALE_ACTIONS, type SaleDrawerState } from './drawer-slots.ts';
import { ReceiptCopies } from './ReceiptCopies';
import { SaleCustomerLink } from '../../customers/picker/SaleCustomerLink';
import { SaleNote } from './SaleNote';
import { giftReceiptQualifies, shownLines } from './sale-lines.ts';
import type { SaleRecord } from './sale-record.api.ts';

interface SaleSideProps {
  state: SaleDrawerState;
  /** The entries related to the sale, each with its tag. */
  related: readonly { entry: JournalEntry; tag: string }[];
  formOpen: boolean;
  /** Asks for the live sale, for an action that starts from it. */
  requestLive(): void;
}

const bookingOf = (entry: JournalEntry | null, sale: SaleRecord | undefined) => {
  const booking = entry?.tarvo_booking as { id?: string; booking_id?: string; reference?: string } | null | undefined;
  const id = booking?.booking_id ?? booking?.id ?? sale?.settles_booking?.booking_id;
  return id ? { id, reference: booking?.reference ?? sale?.settles_booking?.reference ?? null } : null;
};

/** What goes with the sale: related records, its customer and booking, its note, the after-sale actions and the documents. */
export function SaleSide({ state, related, formOpen, requestLive }: SaleSideProps) {
  const { t } = useTranslation();
  const { navigate } = useNavigation();
  const { entry, sale, saleId } = state;
  const customerId = entry?.sale_customer_id ?? sale?.customer_id ?? null;
  const customerName = entry?.sale_customer_name ?? sale?.customer_name ?? null;
  const booking = bookingOf(entry, sale);
  const receiptNumber = sale?.receipt_number ?? entry?.sale_receipt_number ?? null;
  const giftReceipt = giftReceiptQualifies(shownLines(entry, sale).lines);
  return (
    <div className="tv-record-drawer__side" data-testid="sale-drawer-side">
      {related.length > 0 && (
        <DrawerSection title={t('journal.drawer_related')} testId="sale-drawer-related">
          {related.map(({ entry: other, tag }) => (
            <RecordLink key={other.id} record={{ kind: 'entry', id: other.id }}>
              {tag === t(operationKey(other)) ? tag : `${t(operationKey(other))} · ${tag}`}
            </RecordLink>
          ))}
        </DrawerSection>
      )}
      <DrawerSection title={t('journal.drawer_customer')} testId="sale-drawer-customer">
        {customerId ? <RecordLink record={{ kind: 'customer', id: customerId }}>{customerName ?? t('journal.drawer_customer_unnamed')}</RecordLink> : <Text tone="muted">{t('journal.drawer_customer_none')}</Text>}
        {!formOpen && <SaleCustomerLink state={state} linked={customerId !== null} />}
      </DrawerSection>
      {booking && (
        <DrawerSection title={t('journal.drawer_booking')}>
          <RecordLink record={{ kind: 'reservation', id: booking.id }}>{booking.reference ?? t('journal.drawer_booking_open')}</RecordLink>
        </DrawerSection>
      )}
      <SaleNote state={state} formOpen={formOpen} requestLive={requestLive} />
      {formOpen ? (
        <div data-testid="sale-drawer-form-open">
          <Text tone="muted" size="caption">
            {t('journal.drawer_form_open')}
          </Text>
        </div>
      ) : (
        <div className="tv-record-drawer__actions" data-testid="sale-drawer-actions">
          {SALE_ACTIONS.map((Action, index) => (
            <Action key={index} {...state} />
          ))}
        </div>
      )}
      {sale?.vat_treatment?.proof_id && (
        <DrawerSection title={t('journal.drawer_vat_proof')} testId="sale-drawer-vat-proof">
          <button type="button" className="tv-record-drawer__link" onClick={() => navigate({ screen: 'vatProofs' })}>
            {t(`journal.drawer_vat_proof_${sale.vat_treatment.proof_status ?? 'awaiting'}`, { defaultValue: t('journal.drawer_vat_proof_awaiting') })}
          </button>
        </DrawerSection>
      )}
      {!formOpen && receiptNumber && <ReceiptCopies saleId={saleId} receiptNumber={receiptNumber} giftReceipt={giftReceipt} />}
      {sale && (
        <DrawerSection title={t('journal.drawer_signed_documents')} optional>
          <SignedDocumentsList
            subjects={[
              { kind: 'bike_handover', subjectId: saleId },
              { kind: 'equipment_handover', subjectId: saleId },
              ...(sale.trade_ins ?? []).map((tradeIn) => ({ kind: 'trade_in_attestation' as const, subjectId: tradeIn.id })),
            ]}
          />
        </DrawerSection>
      )}
      {(sale?.trade_ins ?? []).length > 0 && (
        <DrawerSection title={t('journal.drawer_trade_in_attestation')} testId="sale-drawer-trade-ins">
          <button type="button" className="tv-record-drawer__link" onClick={() => navigate({ screen: 'registreReprises' })}>
            {t('journal.drawer_trade_in_register', { count: sale!.trade_ins!.length })}
          </button>
        </DrawerSection>
      )}
      {sale && sale.lines.length > 0 && <ProductDocumentsPanel saleId={saleId} articles={sale.lines.map((line) => ({ product_id: line.product_id, name: line.product_name }))} place="drawer" />}
    </div>
  );
}

import type { JournalEntry } from '@tarvo/caisse-core';
import { useEffect, useMemo, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Badge, Callout, Drawer, Spinner, Text } from '../../components';
import { currentToken } from '../../services/stored-identity.ts';
import { claimsOf } from '../../services/token-claims.ts';
import { relatedEntries, registerText } from '../journal-rows.ts';
import { DrawerRow, DrawerSection, RecordLink } from './drawer-parts';
import type { SaleDrawerState } from './drawer-slots.ts';
import { drawerSubtitle, drawerTitle } from './drawer-titles.ts';
import { cancellationOf, netAfterRefunds, saleTotals } from './sale-figures.ts';
import { shownLines } from './sale-lines.ts';
import { shownPayments } from './sale-payments.ts';
import { liveSaleNeeded } from './live-sale.ts';
import { useSaleEntry, useSaleRecord } from './sale-record.api.ts';
import { useListedSaleInvoice } from '../../invoices/billing/billing.api.ts';
import { saleRelations } from './sale-relations.ts';
import { SaleLines } from './SaleLines';
import { SalePayments, SaleRefunds, SaleTotalsView } from './SaleMoney';
import { SaleSide } from './SaleSide';
import { UnitCorrectAction } from './UnitCorrection';
import '../refund/register-refund-action.ts';
import './record-drawer.css';

interface SaleDrawerProps {
  saleId: string;
  /** The sale's entry from the loaded journal; without it, it is asked for by the sale's id. */
  entry: JournalEntry | null;
  /** The loaded journal, for the sale's refunds, corrections and related entries. */
  entries: readonly JournalEntry[];
  onClose(): void;
}

/** A sale in a drawer beside the journal's list. */
export function SaleDrawer({ saleId, entry, entries, onClose }: SaleDrawerProps) {
  const view = useSaleView(saleId, entry, entries, onClose);
  return (
    <Drawer open onClose={onClose} title={view.title} subtitle={view.subtitle} width="sm" testId="sale-drawer">
      {view.content}
    </Drawer>
  );
}

/**
 * A sale: its sealed entry beside the live record, its refunds, and what can still be done with it;
 * its title and its content. `onClose` closes the drawer that shows it, when it has one.
 */
export function useSaleView(saleId: string, listed: JournalEntry | null, entries: readonly JournalEntry[], onClose?: () => void) {
  const { t, i18n } = useTranslation();
  const fetched = useSaleEntry(saleId, listed === null);
  const entry = listed ?? fetched.data ?? null;
  // Opened away from the journal, the sale's refunds come with its entry.
  const known = listed === null && fetched.data?.refunds ? fetched.data.refunds : entries;
  const { refunds, corrections } = useMemo(() => saleRelations(entry, saleId, known), [entry, saleId, known]);
  const [form, setForm] = useState<ReactNode | null>(null);
  const [liveAsked, setLiveAsked] = useState(false);
  // Closed after the render that asks it: when the till has just taken the sale to its own screen,
  // that render leaves this one, and the close does not send the screen back.
  const [closing, setClosing] = useState(false);
  useEffect(() => {
    if (closing) onClose?.();
  }, [closing]);
  const listedInvoice = useListedSaleInvoice(saleId);
  const needed = liveAsked || liveSaleNeeded({ entry, refunds, formOpen: form !== null, entryMissing: listed === null && !fetched.isPending, invoiceListed: listedInvoice !== null });
  const live = useSaleRecord(saleId, needed);
  const sale = live.data;
  const shop = claimsOf(currentToken()).establishmentId ?? null;
  const otherShop = sale !== undefined && sale.establishment_id !== shop;
  const shownEntry = otherShop ? null : entry;

  const state: SaleDrawerState = { saleId, entry: shownEntry, sale, refunds: otherShop ? [] : refunds, corrections: otherShop ? [] : corrections, openForm: setForm, closeForm: () => setForm(null), closeDrawer: () => setClosing(true) };
  const totals = saleTotals(shownEntry, sale);
  const cancelled = totals && cancellationOf(totals.ttcCents, state.refunds);
  const related = useMemo(() => {
    if (!shownEntry) return [];
    const tags = relatedEntries(shownEntry, entries, t);
    return entries.filter((other) => tags.has(other.id)).map((other) => ({ entry: other, tag: tags.get(other.id)! }));
  }, [shownEntry, entries, t]);

  const loading = !shownEntry && !sale;
  const failed = loading && (live.isError || (!needed && fetched.isError));
  const title = loading ? t('journal.type_sale') : drawerTitle(shownEntry, sale, t);
  const subtitle = (
    <>
      {!loading && drawerSubtitle(shownEntry, sale, t, i18n.language)}
      {cancelled && (
        <>
          {' '}
          <Badge tone="danger" testId="sale-drawer-cancelled">{t(`journal.drawer_cancelled_${cancelled}`)}</Badge>
        </>
      )}
    </>
  );
  const { lines, packs } = shownLines(shownEntry, sale);
  const invoice = sale ? sale.invoice : listedInvoice;
  const unitsCorrectable = !otherShop && sale?.cash_session_open === true && form === null;

  const content = (
    <>
      {failed ? (
        <Callout tone="error">{t('customer.sale_detail_error')}</Callout>
      ) : loading ? (
        <Spinner />
      ) : (
        <div className="tv-record-drawer__columns">
          <div className="tv-record-drawer__main" data-testid="sale-drawer-main">
            {otherShop && <Callout tone="info" testId="sale-drawer-other-shop">{t('journal.drawer_other_shop', { shop: sale!.establishment_name ?? '' })}</Callout>}
            {form ?? (
              <>
                <DrawerSection title={t('journal.drawer_receipt')}>
                  <DrawerRow label={t('journal.drawer_receipt_number')}>
                    <span data-testid="sale-drawer-receipt"><Text mono>{sale?.receipt_number ?? shownEntry?.sale_receipt_number ?? '-'}</Text></span>
                  </DrawerRow>
                  {shownEntry && <DrawerRow label={t('journal.drawer_source')}>{registerText(shownEntry, t)}</DrawerRow>}
                  <DrawerRow label={t('journal.drawer_invoice')} testId="sale-drawer-invoice">
                    {invoice ? <RecordLink record={{ kind: 'invoice', id: invoice.id }} testId="sale-drawer-invoice-link">{invoice.number}</RecordLink> : <Text tone="muted">{t('journal.drawer_invoice_none')}</Text>}
                  </DrawerRow>
                </DrawerSection>
                <SaleLines lines={lines} packs={packs} unitAction={unitsCorrectable ? (unit, line) => <UnitCorrectAction state={state} unit={unit} line={line.line} /> : undefined} />
                {totals && <SaleTotalsView totals={totals} net={netAfterRefunds(totals.ttcCents, state.refunds)} />}
                <SalePayments payments={shownPayments(shownEntry, sale?.payments, state.corrections)} />
                <SaleRefunds refunds={state.refunds} />
              </>
            )}
          </div>
          {!otherShop && <SaleSide state={state} related={related} formOpen={form !== null} requestLive={() => setLiveAsked(true)} />}
        </div>
      )}
    </>
  );
  return { title, subtitle, content, loaded: !loading, missing: failed, receiptNumber: sale?.receipt_number ?? shownEntry?.sale_receipt_number ?? null };
}

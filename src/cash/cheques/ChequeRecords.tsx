import type { ListedCheque } from '@tarvo/caisse-core';
import { useCallback, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Badge, Callout, HStack, Spinner, Text, VStack } from '../../components';
import { saveDocument } from '../../documents/document.service';
import { refusalText } from '../../errors/refusal-text.ts';
import { formatMoney } from '../../money';
import { documentBlob } from '../../stock/stock.api.ts';
import { DocumentRows } from '../DocumentRows';
import { useReport } from '../record-report.ts';
import { useCheque, useChequeDeposit, useDepositSlips, type ChequeDepositDetail } from './cheques.api.ts';
import { STATUS_TONES } from './cheque-texts.ts';

/** A calendar day in the interface's language; a day has no time zone of its own. */
export function useDay() {
  const { i18n } = useTranslation();
  return useCallback((day: string) => new Intl.DateTimeFormat(i18n.language, { dateStyle: 'short', timeZone: 'UTC' }).format(new Date(`${day}T00:00:00Z`)), [i18n.language]);
}

/** How a cheque is named: by its number, else as a cheque without one. */
export function useChequeName() {
  const { t } = useTranslation();
  return (cheque: Pick<ListedCheque, 'number'>) => (cheque.number ? t('cheque.label', { number: cheque.number }) : t('cheque.label_unnumbered'));
}

export function useDepositName() {
  const { t } = useTranslation();
  const day = useDay();
  return (deposit: Pick<ChequeDepositDetail, 'deposited_on'>) => t('cheque.deposit_label', { day: day(deposit.deposited_on) });
}

function ChequeFacts({ cheque }: { cheque: ListedCheque }) {
  const { t } = useTranslation();
  const day = useDay();
  return (
    <VStack gap="xs">
      <HStack gap="sm" align="center">
        <Text size="title" weight="semibold">{formatMoney(cheque.amount_cents)}</Text>
        <Badge tone={STATUS_TONES[cheque.status]}>{t(`cheque.status_${cheque.status}_label`)}</Badge>
      </HStack>
      {cheque.drawer_name && <Text>{t('cheque.field_drawer')} · {cheque.drawer_name}</Text>}
      {cheque.drawee_bank && <Text>{t('cheque.field_bank')} · {cheque.drawee_bank}</Text>}
      <Text tone="muted">{t('cheque.field_due')} · {day(cheque.depositable_from)}</Text>
      {cheque.receipt_number && <Text tone="muted">{t('cheque.field_receipt')} · {cheque.receipt_number}</Text>}
      {cheque.deposited_on && <Text tone="muted">{t('cheque.col_deposited_on')} · {day(cheque.deposited_on)}</Text>}
      {cheque.rejection && (
        <Text tone="danger">
          {t(`cheque.reason_${cheque.rejection.reason}_label`)}
          {cheque.rejection.note ? ` · ${cheque.rejection.note}` : ''}
        </Text>
      )}
      {cheque.note && <Text tone="muted">{cheque.note}</Text>}
    </VStack>
  );
}

interface RecordBodyProps<T> {
  id: string;
  onLoaded?(record: T): void;
  onMissing?(): void;
}

/** One cheque as the service holds it. */
export function ChequeBody({ id, onLoaded, onMissing }: RecordBodyProps<ListedCheque>) {
  const { t } = useTranslation();
  const cheque = useCheque(id);
  useReport(cheque, onLoaded, onMissing);
  if (cheque.isError) return <Callout tone="error">{t('cheque.load_failed')}</Callout>;
  if (!cheque.data) return <Spinner />;
  return <ChequeFacts cheque={cheque.data} />;
}

/** One deposit slip: its day, total and note, the cheques it took to the bank and the bank's slip. */
export function DepositBody({ id, onLoaded, onMissing }: RecordBodyProps<ChequeDepositDetail>) {
  const { t } = useTranslation();
  const deposit = useChequeDeposit(id);
  const slips = useDepositSlips(id);
  const chequeName = useChequeName();
  useReport(deposit, onLoaded, onMissing);
  const [failureText, setFailureText] = useState<string | null>(null);
  const open = async (documentId: string, name: string) => {
    try {
      await saveDocument(await documentBlob(documentId), name);
    } catch (failure) {
      setFailureText(refusalText([], failure, t, 'stock_movement.document_failed'));
    }
  };
  if (deposit.isError) return <Callout tone="error">{t('cheque.load_failed')}</Callout>;
  if (!deposit.data) return <Spinner />;
  const slip = deposit.data;
  return (
    <div className="tv-cheque-record" data-testid="cheque-deposit-detail">
      <VStack gap="xs">
        <HStack gap="sm" align="center">
          <Text size="title" weight="semibold">{formatMoney(slip.total_cents)}</Text>
          {slip.reversed_at && <Badge tone="neutral">{t('cheque.reversed')}</Badge>}
        </HStack>
        <Text tone="muted">{t('cheque.deposit_count', { count: slip.cheque_count })}</Text>
        {slip.note && <Text>{slip.note}</Text>}
      </VStack>
      <VStack gap="xs">
        <Text weight="semibold">{t('cheque.deposit_cheques')}</Text>
        {slip.cheques.map((cheque) => (
          <HStack key={cheque.id} justify="space-between">
            <Text>{chequeName(cheque)}</Text>
            <Text>{formatMoney(cheque.amount_cents)}</Text>
          </HStack>
        ))}
      </VStack>
      <VStack gap="xs">
        <Text weight="semibold">{t('cheque.deposit_slip')}</Text>
        <DocumentRows documents={slips.data} openLabel={t('cheque.open_slip')} emptyLabel={t('cheque.no_slip')} onOpen={(id, name) => void open(id, name)} />
      </VStack>
      {failureText && <Callout tone="error">{failureText}</Callout>}
    </div>
  );
}

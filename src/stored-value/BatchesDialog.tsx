import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Dialog, Field, HStack, NumericInput, readNumeric, Text, TextInput, VStack, pushToast } from '../components';
import { saveDocument } from '../documents/document.service';
import { refusalText } from '../errors/refusal-text.ts';
import { formatMoney, MoneyField, parseMoney } from '../money';
import { queryKey } from '../services/query-keys.ts';
import { useSession } from '../services/session.service.ts';
import { batchPdf, createBatch, listBatches, refreshStoredValues } from './stored-values.api.ts';

const QUANTITY_MAX = 500;
const LABEL_MAX = 80;

/** Gift cards printed ahead of their sale: the batches, a new one, and the sheet of each. */
export function BatchesDialog({ onClose }: { onClose: () => void }) {
  const { t } = useTranslation();
  const { token } = useSession();
  const client = useQueryClient();
  const batches = useQuery({ queryKey: queryKey('storedValueBatches', token), enabled: token !== null, queryFn: listBatches });
  const [label, setLabel] = useState('');
  const [quantity, setQuantity] = useState('10');
  const [amount, setAmount] = useState('');
  const [busy, setBusy] = useState(false);
  const amountInput = parseMoney(amount);
  const count = readNumeric(quantity);
  const valid =
    label.trim().length >= 1 && label.trim().length <= LABEL_MAX && count !== null && Number.isInteger(count) && count >= 1 && count <= QUANTITY_MAX && amountInput.kind !== 'refused';

  const create = async () => {
    setBusy(true);
    try {
      await createBatch({ label: label.trim(), quantity: count!, fixed_amount_cents: amountInput.kind === 'amount' ? amountInput.cents : null });
      setLabel('');
      await refreshStoredValues(client, token);
    } catch (error) {
      pushToast({ message: refusalText([], error, t, 'stored_value.batch_failed'), tone: 'error' });
    } finally {
      setBusy(false);
    }
  };
  const print = async (id: string, interleave: boolean) => {
    try {
      const file = await batchPdf(id, interleave);
      await saveDocument(file.blob, file.name);
    } catch (error) {
      pushToast({ message: refusalText([], error, t, 'stored_value.card_pdf_failed'), tone: 'error' });
    }
  };

  return (
    <Dialog open onClose={onClose} title={t('stored_value.batches_title')} width={620} testId="stored-value-batches">
      <VStack gap="md">
        <HStack gap="sm" wrap>
          <Field label={t('stored_value.batch_label')} width="sm">
            <TextInput value={label} onChange={setLabel} maxLength={LABEL_MAX} testId="batch-label" />
          </Field>
          <Field label={t('stored_value.batch_quantity')} width="sm">
            <NumericInput value={quantity} onChange={setQuantity} min={1} max={QUANTITY_MAX} testId="batch-quantity" />
          </Field>
          <MoneyField label={t('stored_value.batch_amount')} value={amount} onChange={setAmount} input={amountInput} testId="batch-amount" />
        </HStack>
        <Button size="sm" onClick={() => void create()} disabled={busy || !valid} testId="batch-create">
          {t('stored_value.batch_create')}
        </Button>
        {(batches.data ?? []).map((batch) => (
          <HStack key={batch.id} gap="sm" justify="space-between" wrap>
            <Text>
              {t('stored_value.batch_line', { label: batch.label, number: batch.quantity, amount: batch.fixed_amount_cents === null ? t('stored_value.batch_amount_free') : formatMoney(batch.fixed_amount_cents) })}
            </Text>
            <HStack gap="xs">
              <Button size="sm" variant="outline" onClick={() => void print(batch.id, false)} testId="batch-pdf">
                {t('stored_value.batch_pdf')}
              </Button>
              <Button size="sm" variant="outline" onClick={() => void print(batch.id, true)} testId="batch-pdf-interleaved">
                {t('stored_value.batch_pdf_interleaved')}
              </Button>
            </HStack>
          </HStack>
        ))}
      </VStack>
    </Dialog>
  );
}

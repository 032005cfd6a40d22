import { STOCK_DOCUMENT_MAX_BYTES, stockDocumentRefusal, stockDocumentTypes } from '@tarvo/caisse-core';
import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Badge, Button, Callout, Drawer, Field, HStack, Spinner, Text, TextInput, VStack, pushToast } from '../components';
import { saveDocument } from '../documents/document.service';
import { formatMoney } from '../money';
import { usePermissions } from '../permissions/use-permissions.ts';
import { detachDocument, documentBlob, reverseMovement, uploadMovementDocument, useMovementDocuments, useRefreshAfterMovement, useStockMovement } from './stock.api.ts';
import { accountText } from './reason-texts.ts';
import { refusalText } from '../errors/refusal-text.ts';
import { documentRefusalRows } from './document-refusals.ts';
import { reverseRefusalRows } from './stock-errors.ts';

/** One movement: what moved and why, its reversal and its justifying documents. */
export function MovementDrawer({ movementId, onClose }: { movementId: string; onClose: () => void }) {
  const { t, i18n } = useTranslation();
  const movement = useStockMovement(movementId);
  const documents = useMovementDocuments(movementId);
  const refresh = useRefreshAfterMovement();
  const [comment, setComment] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const picker = useRef<HTMLInputElement>(null);
  const item = movement.data;
  const canAdjust = usePermissions().has('can_adjust_stock');
  const account = item ? accountText(item.reason, t) : null;

  async function run(action: () => Promise<unknown>, rows: Parameters<typeof refusalText>[0], fallbackKey: string, doneKey: string) {
    if (busy) return;
    setBusy(true);
    setError(null);
    try {
      await action();
      // The movement, its documents and the journal are one cache family; the catalogue follows the stock.
      await refresh();
      pushToast({ message: t(doneKey), tone: 'positive' });
      return true;
    } catch (failure) {
      setError(refusalText(rows, failure, t, fallbackKey));
      return false;
    } finally {
      setBusy(false);
    }
  }

  const reverse = () => void run(() => reverseMovement(movementId, comment.trim() || null), reverseRefusalRows, 'stock_exit.reverse_failed', 'stock_exit.reversed');

  const attach = (file: File | undefined) => {
    if (!file) return;
    const refusal = stockDocumentRefusal(file);
    if (refusal) {
      setError(refusalText(documentRefusalRows, new Error(refusal), t, 'stock_movement.document_failed'));
      return;
    }
    void run(() => uploadMovementDocument(movementId, file), documentRefusalRows, 'stock_movement.document_failed', 'stock_movement.document_attached');
  };

  const open = async (id: string, name: string) => {
    try {
      await saveDocument(await documentBlob(id), name);
    } catch (failure) {
      setError(refusalText([], failure, t, 'stock_movement.document_failed'));
    }
  };

  const when = (iso: string) => new Intl.DateTimeFormat(i18n.language, { dateStyle: 'medium', timeStyle: 'short' }).format(new Date(iso));

  return (
    <Drawer open onClose={onClose} width="md" title={t('stock_movement.title')} showClose subtitle={item ? when(item.created_at) : undefined} testId="movement-drawer">
      {!item ? (
        movement.isError ? <Callout tone="error">{t('stock_movement.load_failed')}</Callout> : <Spinner />
      ) : (
        <VStack gap="md">
          <VStack gap="xs">
            <Text weight="semibold">{item.variant_label ? `${item.product_name} - ${item.variant_label}` : item.product_name}</Text>
            <Text>{t(`stock_exit.reasons.${item.reason}`)} · {t(`stock_movements.source_${item.source}`)}</Text>
            {account && <Text tone="muted" size="caption">{account}</Text>}
            <Text size="md" weight="semibold" tone={item.quantity_delta > 0 ? 'success' : 'danger'}>
              {item.quantity_delta > 0 ? `+${item.quantity_delta}` : item.quantity_delta}
            </Text>
            <Text tone="muted">
              {item.stock_before === null ? t('stock_movement.started_at', { count: item.stock_after }) : t('stock_movement.stock_change', { before: item.stock_before, after: item.stock_after })}
            </Text>
            {item.value_cents !== 0 && <Text tone="muted">{t('stock_movement.value', { amount: formatMoney(Math.abs(item.value_cents)) })}</Text>}
            {item.given_unit_value_ttc_cents !== null && <Text tone="muted">{t('stock_movement.given_value', { amount: formatMoney(item.given_unit_value_ttc_cents) })}</Text>}
            {item.best_before && <Text tone="muted">{t('stock_movement.best_before', { date: item.best_before })}</Text>}
            {item.comment && <Text>« {item.comment} »</Text>}
            {item.operator_name && <Text tone="muted">{t('stock_movement.by', { name: item.operator_name })}</Text>}
            <HStack gap="xs">
              {item.reverses_id && <Badge tone="info">{t('stock_movement.is_reversal')}</Badge>}
              {item.reversed_by_id && <Badge tone="neutral">{t('stock_movement.was_reversed')}</Badge>}
            </HStack>
          </VStack>

          <VStack gap="sm">
            <HStack justify="space-between" align="center">
              <Text weight="semibold">{t('stock_movement.documents')}</Text>
              {item.pending_document && <Badge tone="warning" dot>{t('stock_movements.pending_document')}</Badge>}
            </HStack>
            {(documents.data ?? []).map((document) => (
              <HStack key={document.id} justify="space-between" align="center">
                <Button variant="link" onClick={() => void open(document.id, document.file_name)}>{document.file_name}</Button>
                <Button variant="ghost" size="sm" disabled={busy || !canAdjust} onClick={() => void run(() => detachDocument(document.id), documentRefusalRows, 'stock_movement.document_failed', 'stock_movement.document_detached')}>
                  {t('stock_movement.detach')}
                </Button>
              </HStack>
            ))}
            {documents.data?.length === 0 && <Text tone="muted" size="caption">{t(item.document_expected ? 'stock_movement.document_expected' : 'stock_movement.no_documents')}</Text>}
            <input
              ref={picker}
              type="file"
              hidden
              accept={stockDocumentTypes.join(',')}
              data-testid="movement-document-input"
              onChange={(event) => {
                attach(event.target.files?.[0]);
                event.target.value = '';
              }}
            />
            <Button variant="outline" size="sm" disabled={busy || !canAdjust} onClick={() => picker.current?.click()} testId="movement-attach">
              {t('stock_movement.attach', { size: Math.round(STOCK_DOCUMENT_MAX_BYTES / 1_048_576) })}
            </Button>
          </VStack>

          {item.can_reverse && canAdjust && (
            <VStack gap="sm">
              <Text weight="semibold">{t('stock_exit.reverse_title')}</Text>
              <Field label={t('stock_exit.reverse_comment')}>
                <TextInput value={comment} onChange={setComment} maxLength={1000} testId="movement-reverse-comment" />
              </Field>
              <Button tone="negative" variant="outline" disabled={busy} onClick={reverse} testId="movement-reverse">
                {t('stock_exit.reverse')}
              </Button>
            </VStack>
          )}
          {error && <Callout tone="error" testId="movement-error">{error}</Callout>}
        </VStack>
      )}
    </Drawer>
  );
}

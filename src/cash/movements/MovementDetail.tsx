import { canCancelMovement, canRegularise, stockDocumentRefusal, stockDocumentTypes, type CashMovementRecord } from '@tarvo/caisse-core';
import { useQueryClient } from '@tanstack/react-query';
import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Drawer, Spinner, Text, VStack, pushToast } from '../../components';
import { saveDocument } from '../../documents/document.service';
import { formatMoney, shopTimeZone } from '../../money';
import { refusalText } from '../../errors/refusal-text.ts';
import { documentRefusalRows } from '../../stock/document-refusals.ts';
import { refreshAfterSessionChange } from '../cash.api.ts';
import { DocumentRows } from '../DocumentRows';
import { attachCashMovementDocument, cashMovementDocument, useCashMovement, useCashMovementDocuments } from './cash-movements.api.ts';
import { movementName, movementRefusalRows } from './movement-texts.ts';
import { RegulariseDialog } from './RegulariseDialog';
import { usePermissions } from '../../permissions/use-permissions.ts';
import { useReport } from '../record-report.ts';
import { storedTraining } from '../../services/stored-identity.ts';

interface MovementDetailProps {
  movementId: string;
  openSessionId: string | null;
  onCancel(movement: CashMovementRecord): void;
  onClose(): void;
}

/** One movement over its list. */
export function MovementDetail({ onClose, ...body }: MovementDetailProps) {
  const { t } = useTranslation();
  return (
    <Drawer open onClose={onClose} title={t('cash.detail_title')} testId="cash-movement-detail">
      <MovementBody {...body} />
    </Drawer>
  );
}

interface MovementBodyProps {
  movementId: string;
  openSessionId: string | null;
  /** Where the movement can be cancelled from (its list); elsewhere the action is not offered. */
  onCancel?(movement: CashMovementRecord): void;
  /** The movement has loaded, or it is not (or no longer) the shop's. */
  onLoaded?(movement: CashMovementRecord): void;
  onMissing?(): void;
}

/** One movement: what it was, its documents (attach one later), its cancellation when still possible and its correction after the close. */
export function MovementBody({ movementId, openSessionId, onCancel, onLoaded, onMissing }: MovementBodyProps) {
  const { t, i18n } = useTranslation();
  const client = useQueryClient();
  const movement = useCashMovement(movementId);
  const documents = useCashMovementDocuments(movementId);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const picker = useRef<HTMLInputElement>(null);
  const [regularising, setRegularising] = useState(false);
  const { isOwner } = usePermissions();
  // Entering or leaving training reloads the page: read once.
  const [training] = useState(() => storedTraining() !== null);
  const item = movement.data;
  useReport(movement, onLoaded, onMissing);

  const attach = async (file: File | undefined) => {
    if (!file || busy) return;
    const refusal = stockDocumentRefusal(file);
    if (refusal) return setError(refusalText(documentRefusalRows, new Error(refusal), t, 'stock_movement.document_failed'));
    setBusy(true);
    setError(null);
    try {
      await attachCashMovementDocument(movementId, file);
      await refreshAfterSessionChange(client);
      pushToast({ message: t('cash.attached'), tone: 'positive' });
    } catch (failure) {
      setError(refusalText(documentRefusalRows, failure, t, 'stock_movement.document_failed'));
    } finally {
      setBusy(false);
    }
  };

  const open = async (id: string, name: string) => {
    try {
      await saveDocument(await cashMovementDocument(id), name);
    } catch (failure) {
      setError(refusalText([], failure, t, 'stock_movement.document_failed'));
    }
  };

  return (
    <>
      {movement.isError && <Callout tone="error">{refusalText(movementRefusalRows, movement.error, t, 'cash.load_failed')}</Callout>}
      {!item && !movement.isError && <Spinner />}
      {item && (
        <VStack gap="md">
          <VStack gap="xs">
            <Text weight="semibold">{movementName(item, t)}</Text>
            <Text tone="muted">
              {t(`cash.direction_${item.direction}`)} · {new Intl.DateTimeFormat(i18n.language, { dateStyle: 'short', timeStyle: 'short', timeZone: shopTimeZone() }).format(new Date(item.created_at))}
              {item.operator_name ? ` · ${item.operator_name}` : ''}
            </Text>
            <Text size="title" weight="semibold">{formatMoney(item.amount_cents)}</Text>
            {item.reversed_by_movement_id && <Text tone="muted">{t('cash.reversed')}</Text>}
            {item.regularisation && (
              <Text tone="muted">
                {t('cash.regularised_badge')} · {formatMoney(item.regularisation.amount_cents)}
                {item.regularisation.label ? ` · ${item.regularisation.label}` : ''}
              </Text>
            )}
          </VStack>
          <VStack gap="sm">
            <Text weight="semibold">{t('cash.documents')}</Text>
            <DocumentRows documents={documents.data} openLabel={t('cash.open_document')} emptyLabel={t('cash.no_documents')} onOpen={(id, name) => void open(id, name)} />
            <input ref={picker} type="file" hidden accept={stockDocumentTypes.join(',')} data-testid="cash-detail-document" onChange={(event) => { void attach(event.target.files?.[0]); event.target.value = ''; }} />
            <Button variant="outline" size="sm" disabled={busy} onClick={() => picker.current?.click()} testId="cash-detail-attach">
              {t('cash.attach')}
            </Button>
          </VStack>
          {onCancel && canCancelMovement(item, openSessionId) && (
            <Button tone="negative" variant="outline" onClick={() => onCancel(item)} testId="cash-detail-cancel">
              {t('cash.cancel_action')}
            </Button>
          )}
          {canRegularise(item, { owner: isOwner, training }) && (
            <Button variant="outline" onClick={() => setRegularising(true)} testId="cash-detail-regularise">
              {t('cash.regularise')}
            </Button>
          )}
          {error && <Callout tone="error">{error}</Callout>}
        </VStack>
      )}
      {regularising && item && (
        <RegulariseDialog
          movement={item}
          onDone={(saved) => {
            setRegularising(false);
            if (saved) pushToast({ message: t('cash.regularised'), tone: 'positive' });
          }}
        />
      )}
    </>
  );
}

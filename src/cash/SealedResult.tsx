import { stockDocumentRefusal, stockDocumentTypes, VARIANCE_COMMENT_MAX, VARIANCE_REASONS, type VarianceReason } from '@tarvo/caisse-core';
import { useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Dialog, Field, HStack, RadioCards, Text, TextInput, VStack } from '../components';
import { longDay } from '../i18n/dates.ts';
import { formatMoney, formatSignedMoney } from '../money';
import { attachSessionDocument, refreshAfterSessionChange, saveVarianceReason } from './cash.api.ts';
import type { CashSession } from './cash.types.ts';
import { reasonRequirement } from './session-model.ts';

function documentProblem(file: File): string | null {
  const refusal = stockDocumentRefusal(file);
  if (refusal === null) return null;
  return refusal === 'DOCUMENT_TYPE_NOT_ALLOWED' ? 'session.document_type' : 'session.document_size';
}

interface SealedResultProps {
  closed: CashSession;
  thresholdCents: number;
  /** Asked again after the closing itself (the till restarted before the reason was given). */
  later?: boolean;
  onDone: () => void;
}

/** The sealed count; a variance not yet justified asks for its reason, required above the shop threshold. */
export function SealedResult({ closed, thresholdCents, later = false, onDone }: SealedResultProps) {
  const { t, i18n } = useTranslation();
  const client = useQueryClient();
  const variance = closed.variance_cents ?? 0;
  const requirement = closed.variance_reason ? 'none' : reasonRequirement(variance, thresholdCents);
  const [reason, setReason] = useState<VarianceReason | null>(null);
  const [comment, setComment] = useState('');
  const [document, setDocument] = useState<File | null>(null);
  // Once saved, the reason stays saved: a retry only attaches the document again.
  const [reasonSaved, setReasonSaved] = useState(false);
  const [saving, setSaving] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);

  const mustStay = requirement === 'required' && !reasonSaved;
  const commentMissing = reason === 'other' && comment.trim() === '';
  const documentRefusal = document ? documentProblem(document) : null;
  const canSave = (reasonSaved || (reason !== null && !commentMissing)) && documentRefusal === null && !saving;

  const save = async () => {
    if (!canSave) return;
    setSaving(true);
    setFailure(null);
    try {
      if (!reasonSaved) {
        try {
          await saveVarianceReason(closed.id, reason!, comment);
        } catch {
          setFailure(t('session.reason_save_failed'));
          return;
        }
        setReasonSaved(true);
      }
      if (document) {
        try {
          await attachSessionDocument(closed.id, document);
        } catch {
          setFailure(t('session.document_failed'));
          return;
        }
      }
      await refreshAfterSessionChange(client);
      onDone();
    } finally {
      setSaving(false);
    }
  };

  return (
    <Dialog
      open
      onClose={onDone}
      // A reason the shop requires cannot be left behind with Escape.
      dismissible={!mustStay && !saving}
      showClose={!mustStay}
      title={t('session.sealed_title')}
      testId="session-sealed"
      footer={
        <HStack justify="flex-end">
          {(requirement === 'optional' || reasonSaved) && (
            <Button variant="ghost" onClick={onDone} disabled={saving} testId="session-reason-later">
              {t(reasonSaved ? 'session.done' : 'session.reason_later')}
            </Button>
          )}
          {requirement === 'none' ? (
            <Button onClick={onDone} testId="session-sealed-done">
              {t('session.done')}
            </Button>
          ) : (
            <Button onClick={() => void save()} disabled={!canSave} testId="session-reason-save">
              {t(reasonSaved ? 'session.retry' : 'session.reason_save')}
            </Button>
          )}
        </HStack>
      }
    >
      <VStack gap="md">
        <dl className="tv-cash-terms" data-testid="session-sealed-figures">
          <dt>{t('session.expected_label')}</dt>
          <dd>{formatMoney(closed.expected_cash_cents ?? 0)}</dd>
          <dt>{t('session.counted_label')}</dt>
          <dd>{formatMoney(closed.counted_cash_cents ?? 0)}</dd>
          <dt>
            <Text weight="semibold">{t('session.variance_label')}</Text>
          </dt>
          <dd data-testid="session-sealed-variance">
            <Text weight="semibold" tone={variance === 0 ? 'success' : 'warning'}>
              {formatSignedMoney(variance)}
            </Text>
          </dd>
        </dl>
        {requirement !== 'none' && !reasonSaved && (
          <VStack gap="sm">
            <Text>
              {later && closed.closed_at
                ? t('session.reason_pending', { date: longDay(closed.closed_at, i18n.language) })
                : t(requirement === 'required' ? 'session.reason_required' : 'session.reason_optional')}
            </Text>
            <RadioCards
              label={t('session.reason_label')}
              columns={2}
              value={reason}
              onChange={setReason}
              options={VARIANCE_REASONS.map((value) => ({ value, label: t(`session.reason_${value}_label`), testId: `session-reason-${value}` }))}
            />
            {reason !== null && (
              <Field label={t(reason === 'other' ? 'session.reason_comment_label_required' : 'session.reason_comment_label')} error={commentMissing ? t('session.reason_comment_required') : undefined}>
                <TextInput value={comment} onChange={setComment} maxLength={VARIANCE_COMMENT_MAX} testId="session-reason-comment" />
              </Field>
            )}
          </VStack>
        )}
        {requirement !== 'none' && (
          <Field label={t('session.document_label')} hint={t('session.document_hint')} error={documentRefusal ? t(documentRefusal) : undefined}>
            <input
              type="file"
              accept={stockDocumentTypes.join(',')}
              onChange={(event) => setDocument(event.target.files?.[0] ?? null)}
              disabled={saving}
              data-testid="session-reason-document"
            />
          </Field>
        )}
        {failure && <Callout tone="error">{failure}</Callout>}
      </VStack>
    </Dialog>
  );
}

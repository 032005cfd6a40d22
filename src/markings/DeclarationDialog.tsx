import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { markingItemOf, type MarkingRow } from '@tarvo/caisse-core';
import { Button, Callout, Dialog, HStack, pushToast } from '../components';
import { DeclarationFields, draftReady, type DeclarationDraft } from './declaration-form';
import { declareMarkings, useRefreshMarkings, type DeclarationScope } from './markings.api.ts';
import { declarationFailureKey } from './marking-texts.ts';
import { shopToday } from './shop-today.ts';

/** Sends a declaration; both lists are reloaded whatever came of it. Answers the refusal's text key, or null. */
export function useDeclare() {
  const { t } = useTranslation();
  const refresh = useRefreshMarkings();
  const [busy, setBusy] = useState(false);
  const send = async (scope: DeclarationScope['scope'], draft: DeclarationDraft): Promise<string | null> => {
    if (busy) return null;
    setBusy(true);
    try {
      const { declared, skipped } = await declareMarkings({ scope, declared_on: draft.declaredOn, note: draft.note.trim() || null });
      pushToast({
        message: skipped > 0 ? t('markings.declared_toast_skipped', { declared, count: skipped }) : t('markings.declared_toast', { count: declared }),
        tone: 'positive',
        testId: 'markings-declared-toast',
      });
      return null;
    } catch (error) {
      return declarationFailureKey(error);
    } finally {
      setBusy(false);
      void refresh();
    }
  };
  return { send, busy };
}

/** Notes the ticked rows as deposited with the operator. */
export function DeclarationDialog({ rows, onClose }: { rows: readonly MarkingRow[]; onClose: () => void }) {
  const { t } = useTranslation();
  const today = shopToday();
  const [draft, setDraft] = useState<DeclarationDraft>({ declaredOn: today, note: '' });
  const [refusal, setRefusal] = useState<string | null>(null);
  const declare = useDeclare();
  const confirm = async () => {
    const failure = await declare.send(rows.map(markingItemOf), draft);
    if (failure === null) onClose();
    else setRefusal(failure);
  };
  return (
    <Dialog
      open
      width={520}
      onClose={onClose}
      title={t('markings.declare_title', { count: rows.length })}
      testId="markings-declaration"
      footer={
        <HStack gap="sm" justify="flex-end">
          <Button variant="ghost" onClick={onClose}>
            {t('markings.cancel')}
          </Button>
          <Button disabled={!draftReady(draft, today) || declare.busy} onClick={() => void confirm()} testId="markings-declare-confirm">
            {t('markings.mark_declared', { count: rows.length })}
          </Button>
        </HStack>
      }
    >
      <DeclarationFields draft={draft} today={today} onChange={setDraft} />
      {refusal && <Callout tone="error">{t(refusal)}</Callout>}
    </Dialog>
  );
}

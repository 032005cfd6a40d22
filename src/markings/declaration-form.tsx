import { useTranslation } from 'react-i18next';
import { MARKING_NOTE_LIMIT } from '@tarvo/caisse-core';
import { Field, Text, TextInput } from '../components';

export interface DeclarationDraft {
  declaredOn: string;
  note: string;
}

/** "Déposé le" (not after today) and the note, shared by both ways of declaring. */
export function DeclarationFields({ draft, today, onChange }: { draft: DeclarationDraft; today: string; onChange: (draft: DeclarationDraft) => void }) {
  const { t } = useTranslation();
  return (
    <div className="tv-markings__form">
      <Field label={t('markings.declared_on')} width="sm" error={draft.declaredOn > today ? t('markings.declared_in_future') : undefined}>
        <TextInput type="date" value={draft.declaredOn} max={today} onChange={(declaredOn) => onChange({ ...draft, declaredOn })} testId="markings-declared-on" />
      </Field>
      <Field label={t('markings.note')}>
        <textarea value={draft.note} maxLength={MARKING_NOTE_LIMIT} aria-label={t('markings.note')} onChange={(event) => onChange({ ...draft, note: event.target.value })} data-testid="markings-note" />
      </Field>
      <Text as="div" size="caption" tone="muted">
        {t('markings.declare_explain')}
      </Text>
    </div>
  );
}

/** Whether the draft may be sent: a real day, not after today. */
export const draftReady = (draft: DeclarationDraft, today: string) => /^\d{4}-\d{2}-\d{2}$/.test(draft.declaredOn) && draft.declaredOn <= today;

import { businessDayOf, type TrainingJournal } from '@tarvo/caisse-core';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Badge, Callout, Text } from '../components';
import { dayInFigures } from '../i18n/dates.ts';
import { shopTimeZone } from '../money';
import { usePermissions } from '../permissions/use-permissions.ts';
import { storedTraining } from '../services/stored-identity.ts';
import { TrainingJournalDialog } from './TrainingJournalDialog';
import { useTrainingJournals } from './training-journal.api.ts';
import './training-journal.css';

/** A time of the service as the shop's day, in figures. */
export const shopDay = (iso: string, language: string) => dayInFigures(businessDayOf(new Date(iso), shopTimeZone()), language);

/**
 * The journal rail's training journals, for owners outside training: one button per twin, shown
 * only when the shop has some or they could not be read.
 */
export function TrainingJournalsPanel() {
  const { t } = useTranslation();
  const { isOwner } = usePermissions();
  // Entering or leaving training reloads the page: read once.
  const [training] = useState(() => storedTraining() !== null);
  const journals = useTrainingJournals(isOwner && !training);
  const [opened, setOpened] = useState<TrainingJournal | null>(null);
  if (!journals.isError && !journals.data?.length) return null;

  return (
    <section className="tv-training-journals" data-testid="training-journals" aria-labelledby="training-journals-title">
      <Text as="h3" id="training-journals-title" weight="semibold">
        {t('training_journal.panel_title')}
      </Text>
      {journals.isError && (
        <Callout tone="error" testId="training-journals-failed">
          {t('training_journal.load_failed')}
        </Callout>
      )}
      {journals.data?.map((journal) => (
        <TwinButton key={journal.id} journal={journal} onOpen={() => setOpened(journal)} />
      ))}
      {opened && <TrainingJournalDialog journal={opened} onClose={() => setOpened(null)} />}
    </section>
  );
}

function TwinButton({ journal, onOpen }: { journal: TrainingJournal; onOpen: () => void }) {
  const { t, i18n } = useTranslation();
  const entries = journal.last_entry_at
    ? `${t('training_journal.entry_count', { count: journal.entry_count })} · ${t('training_journal.last_entry', { date: shopDay(journal.last_entry_at, i18n.language) })}`
    : t('training_journal.no_entry');
  return (
    <button type="button" className="tv-training-journals__twin" onClick={onOpen} data-testid="training-journal">
      <span className="tv-training-journals__licence">
        <Text mono weight="medium">
          {journal.licence_number}
        </Text>
        {journal.retired_at && (
          <Badge tone="neutral" testId="training-journal-retired">
            {t('training_journal.retired')}
          </Badge>
        )}
      </span>
      <Text size="caption" tone="muted">
        {t('training_journal.created_on', { date: shopDay(journal.created_at, i18n.language) })}
      </Text>
      <Text size="caption" tone="muted">
        {entries}
      </Text>
    </button>
  );
}

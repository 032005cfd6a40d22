import { businessDayOf } from '@tarvo/caisse-core';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Field, Text, TextInput } from '../../components';
import { shopTimeZone } from '../../money';
import { noteVerification } from '../chain-verdict.ts';
import { verifyJournal, type VerifyResult } from './verification.api.ts';
import { VerdictView } from './VerdictView';
import './verification.css';

type Run = { state: 'idle' } | { state: 'loading' } | { state: 'done'; result: VerifyResult } | { state: 'error' };

/** Asks the service to check a period of the journal again and shows where its chain breaks. */
export function VerificationPanel() {
  const { t } = useTranslation();
  const [today] = useState(() => businessDayOf(new Date(), shopTimeZone()));
  const [start, setStart] = useState(() => `${today.slice(0, 8)}01`);
  const [end, setEnd] = useState(today);
  const [run, setRun] = useState<Run>({ state: 'idle' });

  const change = (set: (day: string) => void) => (day: string) => {
    set(day);
    setRun({ state: 'idle' });
  };
  const launch = async () => {
    setRun({ state: 'loading' });
    try {
      const result = await verifyJournal({ ...(start ? { start_date: start } : {}), ...(end ? { end_date: end } : {}) });
      noteVerification(result.valid);
      setRun({ state: 'done', result });
    } catch {
      setRun({ state: 'error' });
    }
  };

  return (
    <section className="tv-verification" data-testid="journal-verification" aria-labelledby="journal-verification-title">
      <Text as="h3" id="journal-verification-title" weight="semibold">
        {t('journal.verify_title')}
      </Text>
      <Text tone="muted" size="caption">
        {t('journal.verify_intro')}
      </Text>
      <div className="tv-verification__period">
        <Field label={t('journal.verify_start')}>
          <TextInput type="date" value={start} onChange={change(setStart)} testId="journal-verify-start" />
        </Field>
        <Field label={t('journal.verify_end')}>
          <TextInput type="date" value={end} onChange={change(setEnd)} testId="journal-verify-end" />
        </Field>
      </div>
      <Button onClick={() => void launch()} disabled={run.state === 'loading'} testId="journal-verify-run">
        {run.state === 'loading' ? t('journal.verify_running') : t('journal.verify_run')}
      </Button>
      {run.state === 'error' && (
        <Callout tone="error" testId="journal-verify-error">
          {t('journal.verify_error')}
        </Callout>
      )}
      {run.state === 'done' && <VerdictView result={run.result} withPlace />}
    </section>
  );
}

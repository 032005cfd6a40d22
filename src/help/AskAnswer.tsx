import type { HelpAskAnswer } from '@tarvo/caisse-core';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Card, Spinner, Text, VStack } from '../components';
import type { AskState } from './ask-flow.ts';

/** The alternatives shown under a suggested article. */
const ALTERNATIVES_SHOWN = 2;

interface AskAnswerProps {
  state: AskState;
  onOpenArticle(ref: string): void;
  onWriteToStaff(): void;
}

function Suggested({ answer, onOpenArticle }: { answer: HelpAskAnswer; onOpenArticle(ref: string): void }) {
  const { t } = useTranslation();
  const alternatives = (answer.alternatives ?? []).slice(0, ALTERNATIVES_SHOWN);
  return (
    <Card>
      <VStack gap="xs">
        <Text size="caption" tone="muted" weight="semibold">
          {t('help.ask_answer_label')}
        </Text>
        <Text weight="semibold">{answer.title}</Text>
        <Text>{answer.short_answer}</Text>
        <div>
          <Button variant="secondary" size="sm" onClick={() => onOpenArticle(answer.ref!)} testId="help-ask-read">
            {t('help.ask_read')}
          </Button>
        </div>
        {alternatives.length > 0 && (
          <VStack gap="xxs" align="flex-start">
            <Text size="caption" tone="muted">
              {t('help.ask_alternatives')}
            </Text>
            {alternatives.map((alternative) => (
              <Button key={alternative.ref} variant="link" size="sm" onClick={() => onOpenArticle(alternative.ref)} testId="help-ask-alternative">
                {alternative.title}
              </Button>
            ))}
          </VStack>
        )}
      </VStack>
    </Card>
  );
}

/** What became of the question asked: waiting, the suggested article, or a way to the support staff. */
export function AskAnswer({ state, onOpenArticle, onWriteToStaff }: AskAnswerProps) {
  const { t } = useTranslation();
  const toStaff = (
    <Button variant="outline" size="sm" onClick={onWriteToStaff} testId="help-ask-team">
      {t('help.ask_team_lead')}
    </Button>
  );
  switch (state.kind) {
    case 'idle':
      return null;
    case 'waiting':
      return <Spinner label={t('help.ask_waiting')} showLabel />;
    case 'timed_out':
      return (
        <Callout tone="warning" testId="help-ask-outcome" action={toStaff}>
          {t('help.ask_unavailable')}
        </Callout>
      );
    case 'failed':
      return (
        <Callout tone="error" testId="help-ask-outcome">
          {t(state.rateLimited ? 'help.ask_rate_limited' : 'help.ask_failed')}
        </Callout>
      );
    case 'answered':
      if (state.answer.outcome === 'answered' && state.answer.ref) return <Suggested answer={state.answer} onOpenArticle={onOpenArticle} />;
      return (
        <Callout tone="info" testId="help-ask-outcome" action={toStaff}>
          {t(state.answer.reason === 'unavailable' ? 'help.ask_unavailable' : 'help.ask_no_answer')}
        </Callout>
      );
  }
}

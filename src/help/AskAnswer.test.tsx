import type { HelpAskAnswer } from '@tarvo/caisse-core';
import { render, screen } from '@testing-library/react';
import { describe, expect, test } from 'vitest';
import '../i18n';
import type { AskState } from './ask-flow.ts';
import { AskAnswer } from './AskAnswer';

const handedOff = (reason: string): AskState => ({ kind: 'answered', question: 'q?!', answer: { ask_id: 'h', outcome: 'handed_off', reason } });
const article = (ref: string) => ({ ref, title: `Article ${ref}`, short_answer: '…' });
const answered = (alternatives: HelpAskAnswer['alternatives']): AskState => ({
  kind: 'answered',
  question: 'remise',
  answer: { ask_id: 'a', outcome: 'answered', ...article('suggested'), alternatives },
});

const show = (state: AskState) => render(<AskAnswer state={state} onOpenArticle={() => {}} onWriteToStaff={() => {}} />);

describe('what the ask panel says', () => {
  test.for<[string, AskState, string, boolean]>([
    ['no answer within the time', { kind: 'timed_out', question: 'remise' }, 'Le service de réponse n’est pas disponible pour le moment.', true],
    ['handed off, the service down', handedOff('unavailable'), 'Le service de réponse n’est pas disponible pour le moment.', true],
    ['handed off for any other reason', handedOff('no_match'), 'Aucun article ne répond à cette question.', true],
    ['rate-limited', { kind: 'failed', question: 'remise', rateLimited: true }, 'Beaucoup de questions ont été posées.', false],
    ['any other failure', { kind: 'failed', question: 'remise', rateLimited: false }, 'La question n’a pas pu être envoyée.', false],
  ])('%s', ([, state, text, offersStaff]) => {
    show(state);
    expect(screen.getByTestId('help-ask-outcome').textContent).toContain(text);
    expect(screen.queryByTestId('help-ask-team') !== null).toBe(offersStaff);
  });

  test('an answer shows its article and at most two alternatives', () => {
    show(answered([article('b'), article('c'), article('d')]));
    expect(screen.getByText('Article suggested')).toBeTruthy();
    expect(screen.getAllByTestId('help-ask-alternative').map((button) => button.textContent)).toEqual(['Article b', 'Article c']);
  });
});

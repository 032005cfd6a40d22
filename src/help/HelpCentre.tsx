import type { HelpIndexEntry } from '@tarvo/caisse-core';
import { useQuery } from '@tanstack/react-query';
import { useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Card, HStack, Spinner, Text, TextInput, VStack } from '../components';
import { useSession } from '../services/session.service.ts';
import { AskAnswer } from './AskAnswer';
import { helpIndexQuery } from './help.service.ts';
import { rubricsOf, searchHelp } from './help-search.ts';
import { HelpArticleView } from './HelpArticleView';
import { useActiveMessenger } from './messenger/use-messenger.ts';
import { openSupportMail } from './open-outside.ts';
import { useAskFlow, useOnline } from './use-ask-flow.ts';
import './help.css';

type View = { kind: 'home' } | { kind: 'rubric'; name: string } | { kind: 'results' } | { kind: 'article'; ref: string };

const HOME: View = { kind: 'home' };
const backLabels: Record<View['kind'], string> = { home: 'help.back_home', rubric: 'help.back_home', results: 'help.back_results', article: 'help.back_article' };

function EntryList({ entries, onOpen }: { entries: readonly HelpIndexEntry[]; onOpen(ref: string): void }) {
  return (
    <ul className="tv-help__entries">
      {entries.map((entry) => (
        <li key={entry.ref}>
          <button type="button" className="tv-help__entry" onClick={() => onOpen(entry.ref)} data-testid="help-entry">
            <Text weight="semibold">{entry.title}</Text>
            <Text size="caption" tone="muted">
              {entry.short_answer}
            </Text>
          </button>
        </li>
      ))}
    </ul>
  );
}

/** The help centre: the maker's articles by rubric, searched here, and questions asked to the answer service. */
export function HelpCentre({ articleRef }: { articleRef?: string }) {
  const { t, i18n } = useTranslation();
  const { token } = useSession();
  const index = useQuery(helpIndexQuery(token, i18n.language));
  const { flow, state } = useAskFlow();
  const online = useOnline();
  const messenger = useActiveMessenger();
  const [query, setQuery] = useState('');
  const [trail, setTrail] = useState<View[]>(() => (articleRef ? [HOME, { kind: 'article', ref: articleRef }] : [HOME]));
  const view = trail[trail.length - 1]!;
  const entries = index.data?.entries ?? [];
  const known = useMemo(() => new Map(entries.map((entry) => [entry.ref, entry])), [entries]);

  // An address naming an article opens it over what is shown.
  useEffect(() => {
    if (!articleRef) return;
    setTrail((current) => {
      const shown = current.at(-1);
      return shown?.kind === 'article' && shown.ref === articleRef ? current : [...current, { kind: 'article', ref: articleRef }];
    });
  }, [articleRef]);

  const type = (text: string) => {
    setQuery(text);
    flow.edit(text);
    setTrail(text.trim() ? [HOME, { kind: 'results' }] : [HOME]);
  };
  const openArticle = (ref: string) => {
    flow.opened(ref);
    setTrail((current) => [...current, { kind: 'article', ref }]);
  };
  const writeToSupport = () => {
    const prefill = query.trim() || undefined;
    if (messenger) messenger.show(prefill);
    else void openSupportMail(t, prefill);
  };

  // An answered question's articles are shown with it, not again among the results.
  const answered = state.kind === 'answered' && state.answer.outcome === 'answered' ? state.answer : null;
  const shownWithAnswer = new Set([answered?.ref, ...(answered?.alternatives ?? []).map((alternative) => alternative.ref)]);
  const results = view.kind === 'results' ? searchHelp(entries, query).filter((entry) => !shownWithAnswer.has(entry.ref)) : [];

  const content = () => {
    if (index.isPending) return <Spinner label={t('help.loading')} showLabel />;
    if (index.isError && !index.data) {
      return (
        <Callout
          tone="error"
          testId="help-load-failed"
          action={
            <Button variant="outline" size="sm" onClick={() => void index.refetch()}>
              {t('common.retry')}
            </Button>
          }
        >
          {t('help.load_failed')}
        </Callout>
      );
    }
    if (entries.length === 0) return <Text tone="muted">{t('help.empty')}</Text>;
    switch (view.kind) {
      case 'home':
        return (
          <div className="tv-help__rubrics" data-testid="help-home">
            {rubricsOf(entries).map((rubric) => (
              <button key={rubric.name} type="button" className="tv-help__rubric" onClick={() => setTrail((current) => [...current, { kind: 'rubric', name: rubric.name }])} data-testid="help-rubric">
                <Text weight="semibold">{rubric.name}</Text>
                <Text size="caption" tone="muted">
                  {t('help.rubric_count', { count: rubric.entries.length })}
                </Text>
              </button>
            ))}
          </div>
        );
      case 'rubric':
        return (
          <VStack gap="xs">
            <Text weight="bold">{view.name}</Text>
            <EntryList entries={entries.filter((entry) => entry.rubric === view.name)} onOpen={openArticle} />
          </VStack>
        );
      case 'results':
        if (results.length === 0 && !answered) {
          return (
            <div data-testid="help-no-result">
              <VStack gap="xxs">
                <Text weight="semibold">{t('help.no_result', { query: query.trim() })}</Text>
                <Text tone="muted">{t('help.no_result_hint')}</Text>
              </VStack>
            </div>
          );
        }
        return <EntryList entries={results} onOpen={openArticle} />;
      case 'article': {
        const entry = known.get(view.ref);
        if (!entry) return <Callout tone="error">{t('help.article_failed')}</Callout>;
        return <HelpArticleView key={entry.ref} entry={entry} known={known} onOpenArticle={openArticle} />;
      }
    }
  };

  const previous = trail.length > 1 ? trail[trail.length - 2]! : null;
  return (
    <Card>
      <div data-testid="help-centre">
        <VStack gap="sm">
          <HStack gap="sm" align="center" justify="space-between">
            <Text weight="semibold">{t('help.title')}</Text>
            <Button variant="ghost" size="sm" onClick={writeToSupport} testId="help-write-support">
              {t('support.write_button')}
            </Button>
          </HStack>
          <HStack gap="sm" align="center">
            <div className="tv-help__search">
              <TextInput value={query} onChange={type} onEnter={() => flow.ask(query)} aria-label={t('help.search_label')} placeholder={t('help.search_label')} maxLength={500} testId="help-search" />
            </div>
            <Button variant="secondary" onClick={() => flow.ask(query)} softDisabled={!online} testId="help-ask">
              {t('help.ask_button')}
            </Button>
          </HStack>
          {!online && (
            <Text size="caption" tone="muted">
              {t('help.ask_offline')}
            </Text>
          )}
          {/* While an article is read, the answer waits for the way back. */}
          {view.kind !== 'article' && (
            <AskAnswer
              state={state}
              onOpenArticle={openArticle}
              onWriteToStaff={() => {
                flow.chat();
                writeToSupport();
              }}
            />
          )}
          {previous && (
            <div>
              <Button variant="link" size="sm" onClick={() => setTrail((current) => current.slice(0, -1))} testId="help-back">
                {t(backLabels[previous.kind])}
              </Button>
            </div>
          )}
          {content()}
        </VStack>
      </div>
    </Card>
  );
}

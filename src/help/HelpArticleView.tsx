import type { HelpIndexEntry } from '@tarvo/caisse-core';
import { useQuery } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Spinner, Text, VStack } from '../components';
import { useSession } from '../services/session.service.ts';
import { Blocks } from './ArticleBody';
import { helpArticleQuery } from './help.service.ts';

interface HelpArticleViewProps {
  /** The article as the index lists it: shown at once, before its body comes. */
  entry: HelpIndexEntry;
  known: ReadonlyMap<string, HelpIndexEntry>;
  onOpenArticle(ref: string): void;
}

export function HelpArticleView({ entry, known, onOpenArticle }: HelpArticleViewProps) {
  const { t, i18n } = useTranslation();
  const { token } = useSession();
  const article = useQuery(helpArticleQuery(token, i18n.language, entry.ref));
  const seeAlso = (article.data?.see_also ?? []).flatMap((ref) => known.get(ref) ?? []);
  const context = { known, onOpenArticle };
  return (
    <article className="tv-help-article" data-testid="help-article">
      <Text size="caption" tone="muted">
        {entry.rubric}
      </Text>
      <Text as="h3" size="section" weight="bold">
        {entry.title}
      </Text>
      <Text tone="muted">{entry.short_answer}</Text>
      {article.isPending ? (
        <Spinner label={t('help.article_loading')} showLabel />
      ) : article.isError ? (
        <Callout
          tone="error"
          testId="help-article-failed"
          action={
            <Button variant="outline" size="sm" onClick={() => void article.refetch()}>
              {t('common.retry')}
            </Button>
          }
        >
          {t('help.article_failed')}
        </Callout>
      ) : (
        <div className="tv-help-article__body" data-testid="help-article-body">
          <Blocks blocks={article.data.body} context={context} />
        </div>
      )}
      {seeAlso.length > 0 && (
        <VStack gap="xxs" align="flex-start">
          <Text weight="semibold">{t('help.see_also')}</Text>
          {seeAlso.map((other) => (
            <Button key={other.ref} variant="link" size="sm" onClick={() => onOpenArticle(other.ref)} testId="help-see-also">
              {other.title}
            </Button>
          ))}
        </VStack>
      )}
    </article>
  );
}

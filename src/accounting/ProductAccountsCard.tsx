import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Card, Field, HStack, Text, TextInput, VStack } from '../components';
import type { CategoryAccount } from './accounting.api.ts';
import { useAccountNames } from './account-names.ts';
import { groupAccount, shelfGroups, type ShelfGroup } from './mapping-draft.ts';
import { useAccountSection } from './use-account-section.ts';

/** The shelves' revenue accounts, one field per suggested account, or one per shelf when detailed. */
export function ProductAccountsCard({ shelves }: { shelves: readonly CategoryAccount[] }) {
  const { t } = useTranslation();
  const names = useAccountNames();
  const labelOf = (key: string) => {
    const shelf = shelves.find((candidate) => candidate.key === key);
    return shelf ? names.shelf(shelf) : key;
  };
  const section = useAccountSection('category', shelves, labelOf);
  return (
    <Card testId="accounting-category">
      <div data-save-section="accounting-category">
        <VStack gap="md">
          <Text as="h2" size="section" weight="semibold" className="tv-accounting__title">
            {t('accounting.products_title')}
          </Text>
          {section.failed && <Callout tone="error">{t('accounting.save_failed')}</Callout>}
          {shelfGroups(shelves).map((group) => (
            <ShelfGroupFields key={group.account} group={group} {...section} />
          ))}
        </VStack>
      </div>
    </Card>
  );
}

function ShelfGroupFields({ group, draft, change, refused }: { group: ShelfGroup } & Pick<ReturnType<typeof useAccountSection>, 'draft' | 'change' | 'refused'>) {
  const { t } = useTranslation();
  const names = useAccountNames();
  const [detailed, setDetailed] = useState(false);
  const shared = groupAccount(group, draft);
  const placeholder = names.suggested(group.account);
  const testId = `accounting-group-${group.account}`;
  return (
    <div className="tv-accounting__group" data-testid={testId}>
      <HStack gap="sm" align="center" wrap>
        <Text weight="semibold">{placeholder}</Text>
        <Text size="caption" tone="muted">
          {shared === null ? t('accounting.shelves_differ') : t('accounting.shelves_count', { n: group.shelves.length })}
        </Text>
      </HStack>
      <HStack gap="sm" align="end" wrap>
        {!detailed && shared !== null && (
          <Field label={t('accounting.account')} width="sm" error={group.shelves.some((shelf) => refused.has(shelf.key)) ? t('accounting.account_invalid') : undefined}>
            <TextInput
              size="sm"
              value={shared}
              maxLength={32}
              placeholder={placeholder}
              onChange={(account) => change(Object.fromEntries(group.shelves.map((shelf) => [shelf.key, account])))}
              testId={`${testId}-account`}
            />
          </Field>
        )}
        <Button size="sm" variant="ghost" aria-expanded={detailed} onClick={() => setDetailed(!detailed)} testId={`${testId}-detail`}>
          {t('accounting.detail_by_shelf')}
        </Button>
      </HStack>
      {detailed && (
        <div className="tv-accounting__rows">
          {group.shelves.map((shelf) => (
            <Field key={shelf.key} label={names.shelf(shelf)} width="sm" error={refused.has(shelf.key) ? t('accounting.account_invalid') : undefined}>
              <TextInput
                size="sm"
                value={draft[shelf.key] ?? ''}
                maxLength={32}
                placeholder={placeholder}
                onChange={(account) => change({ [shelf.key]: account })}
                testId={`accounting-category-${shelf.key}`}
              />
            </Field>
          ))}
        </div>
      )}
    </div>
  );
}

import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Badge, Callout, Card, Field, Text, TextInput, VStack } from '../components';
import type { MappedAccount, MappingSection } from './accounting.api.ts';
import { useAccountNames } from './account-names.ts';
import { useAccountSection } from './use-account-section.ts';

export interface AccountRowView {
  name: string;
  /** Shown beside the name (a row the accountant should confirm). */
  flag?: string;
  /** Shown while no account is typed, when the row's suggestion is no single account. */
  placeholder?: string;
}

/** One mapped section edited row by row: settlement, VAT or exempt revenue accounts. */
export function AccountRowsCard<T extends MappedAccount>({
  section, title, rows, view, empty,
}: { section: MappingSection; title: string; rows: readonly T[]; view: (row: T) => AccountRowView; empty?: ReactNode }) {
  const { t } = useTranslation();
  const names = useAccountNames();
  const labelOf = (key: string) => {
    const row = rows.find((candidate) => candidate.key === key);
    return row ? row.label || view(row).name : key;
  };
  const { draft, change, failed, refused } = useAccountSection(section, rows, labelOf);
  return (
    <Card testId={`accounting-${section}`}>
      <div data-save-section={`accounting-${section}`}>
        <VStack gap="sm">
          <Text as="h2" size="section" weight="semibold" className="tv-accounting__title">
            {title}
          </Text>
          {failed && <Callout tone="error">{t('accounting.save_failed')}</Callout>}
          {rows.length === 0 && empty}
          <div className="tv-accounting__rows">
            {rows.map((row) => {
              const shown = view(row);
              return (
                <Field
                  key={row.key}
                  label={
                    <>
                      {shown.name}
                      {shown.flag && <Badge tone="warning">{shown.flag}</Badge>}
                    </>
                  }
                  width="md"
                  error={refused.has(row.key) ? t('accounting.account_invalid') : undefined}
                >
                  <TextInput
                    size="sm"
                    value={draft[row.key] ?? ''}
                    maxLength={32}
                    placeholder={shown.placeholder ?? names.suggested(row.default_account)}
                    onChange={(account) => change({ [row.key]: account })}
                    testId={`accounting-${section}-${row.key}`}
                  />
                </Field>
              );
            })}
          </div>
        </VStack>
      </div>
    </Card>
  );
}

import { accountingSettingsBody } from '@tarvo/caisse-core';
import { useQueryClient } from '@tanstack/react-query';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Callout, Card, Field, HStack, Text, TextInput, VStack } from '../components';
import { useSession } from '../services/session.service.ts';
import { useSaveBlock } from '../settings/page-save';
import { mappingKey, saveJournalSettings, type AccountingMapping, type JournalSettings } from './accounting.api.ts';

const trimmed = (settings: JournalSettings): JournalSettings => ({
  journal_code: settings.journal_code.trim(),
  journal_label: settings.journal_label.trim(),
  default_revenue_account: settings.default_revenue_account.trim(),
});

const sameSettings = (a: JournalSettings, b: JournalSettings) =>
  a.journal_code === b.journal_code && a.journal_label === b.journal_label && a.default_revenue_account === b.default_revenue_account;

/** The sales journal's code and label and the account of articles without a shelf, saved together. */
export function JournalCard({ saved }: { saved: JournalSettings }) {
  const { t } = useTranslation();
  const { token } = useSession();
  const client = useQueryClient();
  const [draft, setDraft] = useState(saved);
  const [failed, setFailed] = useState(false);
  useEffect(() => setDraft(saved), [saved]);

  // The code and label may not be blank and the account is one the service takes.
  const refused = new Set(accountingSettingsBody.safeParse(draft).error?.issues.map((issue) => String(issue.path[0])) ?? []);

  useSaveBlock('accounting-journal', 1, {
    dirty: !sameSettings(trimmed(draft), saved),
    blocked: refused.size > 0,
    save: async () => {
      try {
        const reply = await saveJournalSettings(trimmed(draft));
        client.setQueryData<AccountingMapping>(mappingKey(token), (mapping) => (mapping ? { ...mapping, settings: reply } : mapping));
        setDraft(reply);
        setFailed(false);
        return true;
      } catch {
        setFailed(true);
        return false;
      }
    },
    discard: () => setDraft(saved),
  });

  const field = (name: keyof JournalSettings, maxLength: number, width: 'sm' | 'md') => (
    <Field label={t(`accounting.${name}`)} width={width} error={refused.has(name) ? t(name === 'default_revenue_account' ? 'accounting.account_invalid' : 'accounting.journal_required') : undefined}>
      <TextInput
        size="sm"
        value={draft[name]}
        maxLength={maxLength}
        onChange={(value) => {
          setFailed(false);
          setDraft((current) => ({ ...current, [name]: value }));
        }}
        testId={`accounting-${name}`}
      />
    </Field>
  );

  return (
    <Card testId="accounting-journal">
      <div data-save-section="accounting-journal">
        <VStack gap="sm">
          <Text as="h2" size="section" weight="semibold" className="tv-accounting__title">
            {t('accounting.journal_title')}
          </Text>
          {failed && <Callout tone="error">{t('accounting.save_failed')}</Callout>}
          <HStack gap="md" wrap>
            {field('journal_code', 16, 'sm')}
            {field('journal_label', 60, 'md')}
            {field('default_revenue_account', 32, 'sm')}
          </HStack>
        </VStack>
      </div>
    </Card>
  );
}

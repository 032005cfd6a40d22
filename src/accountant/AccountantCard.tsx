import { ACCOUNTANT_EMAIL_LIMIT, ACCOUNTING_EXPORT_FORMATS, accountantEmailList, isEmailAddress } from '@tarvo/caisse-core';
import { useQueryClient } from '@tanstack/react-query';
import { Plus, X } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Badge, Button, Callout, Card, Field, HStack, Icon, pushToast, Select, Spinner, Text, TextInput, VStack } from '../components';
import { queryKey } from '../services/query-keys.ts';
import { useSession } from '../services/session.service.ts';
import { saveAccountantSettings, type AccountantSettings } from './accountant.api.ts';
import { useAccountantSettings } from './use-accountant-settings.ts';

/** An entry that is typed and is no address: it blocks the save. */
const invalidEntry = (entry: string) => entry.trim() !== '' && !isEmailAddress(entry);
const sameList = (a: readonly string[], b: readonly string[]) => a.length === b.length && a.every((address, n) => address === b[n]);
/** The software is named by the file format it reads; "none" stands for no choice yet. */
const NO_SOFTWARE = 'none';

function AccountantForm({ saved, onSaved }: { saved: AccountantSettings; onSaved: (settings: AccountantSettings) => void }) {
  const { t } = useTranslation();
  const savedList = saved.addresses.map((address) => address.address);
  const [entries, setEntries] = useState<string[]>(savedList.length > 0 ? savedList : ['']);
  const [software, setSoftware] = useState(saved.software);
  const [saving, setSaving] = useState(false);
  const list = accountantEmailList(entries);
  const changed = !sameList(list, savedList) || software !== saved.software;
  const blocked = entries.some(invalidEntry);
  const bounced = saved.addresses.filter((address) => address.undeliverable);
  const bouncedKeys = new Set(bounced.map((address) => address.address.toLowerCase()));

  const save = async () => {
    if (blocked || saving) return;
    setSaving(true);
    try {
      onSaved(await saveAccountantSettings({ emails: list, software }));
      pushToast({ message: t('accountant_send.card_saved'), tone: 'positive', testId: 'accountant-card-saved' });
    } catch {
      pushToast({ message: t('accountant_send.card_save_failed'), tone: 'error', testId: 'accountant-card-save-failed' });
    } finally {
      setSaving(false);
    }
  };
  const change = (at: number, value: string) => setEntries((current) => current.map((entry, n) => (n === at ? value : entry)));
  const remove = (at: number) => setEntries((current) => (current.length === 1 ? [''] : current.filter((_, n) => n !== at)));

  return (
    <VStack gap="md">
      {bounced.length > 0 && (
        <Callout
          tone="warning"
          testId="accountant-card-undeliverable"
          action={
            <Button size="sm" variant="outline" disabled={blocked || saving} onClick={() => void save()} testId="accountant-card-resend">
              {t('accountant_send.card_resend')}
            </Button>
          }
        >
          {t('accountant_send.card_undeliverable_notice', { addresses: bounced.map((address) => address.address).join(', ') })}
        </Callout>
      )}
      {entries.map((entry, n) => (
        <HStack key={n} gap="sm" align="flex-end">
          <Field label={t('accountant_send.card_address_label', { number: n + 1 })} error={invalidEntry(entry) ? t('accountant_send.card_invalid') : undefined} width="lg">
            <TextInput type="email" value={entry} onChange={(value) => change(n, value)} invalid={invalidEntry(entry)} disabled={saving} testId={`accountant-card-address-${n}`} />
          </Field>
          {bouncedKeys.has(entry.trim().toLowerCase()) && (
            <Badge tone="warning" testId={`accountant-card-bounced-${n}`}>
              {t('accountant_send.card_undeliverable')}
            </Badge>
          )}
          <Button variant="icon" label={t('accountant_send.card_remove')} disabled={saving} onClick={() => remove(n)} testId={`accountant-card-remove-${n}`}>
            <Icon icon={X} />
          </Button>
        </HStack>
      ))}
      {entries.length < ACCOUNTANT_EMAIL_LIMIT && (
        <HStack>
          <Button variant="ghost" size="sm" disabled={saving} onClick={() => setEntries((current) => [...current, ''])} testId="accountant-card-add">
            <Icon icon={Plus} />
            {t('accountant_send.card_add')}
          </Button>
        </HStack>
      )}
      <Field label={t('accountant_send.card_software')} width="md">
        <Select
          value={software ?? NO_SOFTWARE}
          onChange={(value) => setSoftware(value === NO_SOFTWARE ? null : value)}
          options={[{ value: NO_SOFTWARE, label: t('accountant_send.card_software_none') }, ...ACCOUNTING_EXPORT_FORMATS.map((format) => ({ value: format.id, label: format.label }))]}
          disabled={saving}
          testId="accountant-card-software"
        />
      </Field>
      <HStack justify="flex-end">
        <Button disabled={blocked || saving || !changed} onClick={() => void save()} testId="accountant-card-save">
          {t('accountant_send.card_save')}
        </Button>
      </HStack>
    </VStack>
  );
}

/** The accountant's mailboxes and software, as the owner keeps them. */
export function AccountantCard() {
  const { t } = useTranslation();
  const client = useQueryClient();
  const { token } = useSession();
  const settings = useAccountantSettings();
  // A saved list starts the form again from what the service kept.
  const [round, setRound] = useState(0);

  return (
    <Card testId="accountant-card">
      <VStack gap="md">
        <VStack gap="xxs">
          <Text size="section" weight="semibold">
            {t('accountant_send.card_title')}
          </Text>
          <Text size="caption" tone="muted">
            {t('accountant_send.card_description')}
          </Text>
        </VStack>
        {settings.data ? (
          <AccountantForm
            key={round}
            saved={settings.data}
            onSaved={(saved) => {
              client.setQueryData(queryKey('accountantSettings', token), saved);
              setRound((value) => value + 1);
            }}
          />
        ) : settings.isError ? (
          <Callout tone="error" testId="accountant-card-load-failed">
            {t('accountant_send.card_load_failed')}
          </Callout>
        ) : (
          <Spinner />
        )}
      </VStack>
    </Card>
  );
}

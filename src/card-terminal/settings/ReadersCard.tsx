import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Badge, Button, Callout, Card, Field, HStack, Select, Text, TextInput, VStack } from '../../components';
import { useSaveBlock } from '../../settings/page-save';
import type { CardReader } from '../../till/terminal/card-payments.api.ts';
import { chooseThisTillReader, clearReaderTest, forgetReader, pairReader, testReader, useShopReaders, type ReaderTest, type TerminalConfiguration } from './stripe-settings.api.ts';
import { readerChecklist } from './stripe-steps.ts';
import { useSettingsAction } from './use-settings-action.ts';

const NO_READER = '';

/** The shop's readers: pairing by the code a reader shows, this till's own, a test and removal. */
export function ReadersCard({ configuration }: { configuration: TerminalConfiguration }) {
  const { t } = useTranslation();
  const readers = useShopReaders();
  const { busy, run } = useSettingsAction();
  const unlocked = configuration.shop_address.complete && configuration.location !== null;
  const list = readers.data ?? [];
  const thisTill = list.find((reader) => reader.is_this_till_default)?.id ?? NO_READER;
  return (
    <Card testId="stripe-readers">
      <VStack gap="md">
        <Text weight="semibold">{t('stripe.readers_title')}</Text>
        {unlocked ? <PairingForm /> : <Callout tone="info">{t('stripe.address_required')}</Callout>}
        {list.length === 0 ? (
          <Text tone="muted">{t('stripe.readers_empty')}</Text>
        ) : (
          <>
            <Field label={t('stripe.this_till_reader')}>
              <Select
                value={thisTill}
                options={[{ value: NO_READER, label: t('stripe.this_till_reader_none') }, ...list.filter((reader) => reader.compatible).map((reader) => ({ value: reader.id, label: reader.label }))]}
                onChange={(id) => void run(() => chooseThisTillReader(id === NO_READER ? null : id))}
                disabled={busy}
                testId="stripe-this-till-reader"
              />
            </Field>
            {list.map((reader) => (
              <ReaderRow key={reader.id} reader={reader} />
            ))}
          </>
        )}
      </VStack>
    </Card>
  );
}

/** The code a new reader shows, with an optional name; the page's save bar pairs it. */
function PairingForm() {
  const { t } = useTranslation();
  const { run } = useSettingsAction();
  const [code, setCode] = useState('');
  const [label, setLabel] = useState('');
  const discard = () => {
    setCode('');
    setLabel('');
  };
  useSaveBlock('stripe-pairing', 1, {
    dirty: code.trim() !== '',
    blocked: false,
    save: async () => {
      const paired = await run(() => pairReader(code.trim(), label.trim()), t('stripe.pair_done'));
      if (paired) discard();
      return paired;
    },
    discard,
  });
  return (
    <div data-save-section="stripe-pairing">
      <HStack gap="sm" wrap>
        <Field label={t('stripe.pair_code_label')} width="md">
          <TextInput value={code} onChange={setCode} testId="stripe-pair-code" autoComplete="off" />
        </Field>
        <Field label={t('stripe.pair_label_label')} width="md">
          <TextInput value={label} onChange={setLabel} maxLength={60} testId="stripe-pair-label" />
        </Field>
      </HStack>
    </div>
  );
}

function ReaderRow({ reader }: { reader: CardReader }) {
  const { t } = useTranslation();
  const { busy, run } = useSettingsAction();
  const [test, setTest] = useState<ReaderTest | null>(null);
  const state = !reader.compatible ? 'incompatible' : reader.busy ? 'busy' : reader.status;
  return (
    <VStack gap="xs">
      <HStack justify="space-between" wrap>
        <HStack gap="sm">
          <Text weight="semibold">{reader.label}</Text>
          <Badge tone={state === 'online' ? 'success' : state === 'busy' ? 'warning' : 'neutral'} testId={`stripe-reader-${reader.id}-state`}>
            {t(`stripe.reader_${state}`)}
          </Badge>
        </HStack>
        <HStack gap="sm">
          <Button size="sm" variant="secondary" disabled={busy} onClick={() => void run(async () => setTest(await testReader(reader.id)))} testId={`stripe-reader-${reader.id}-test`}>
            {t('stripe.reader_test')}
          </Button>
          {test?.code && (
            <Button
              size="sm"
              variant="secondary"
              disabled={busy}
              onClick={() =>
                void run(async () => {
                  await clearReaderTest(reader.id);
                  setTest(null);
                })
              }
            >
              {t('stripe.reader_test_clear')}
            </Button>
          )}
          <Button size="sm" variant="secondary" tone="negative" disabled={busy} onClick={() => void run(() => forgetReader(reader.id))} testId={`stripe-reader-${reader.id}-forget`}>
            {t('stripe.reader_forget')}
          </Button>
        </HStack>
      </HStack>
      {test && (
        <div data-testid={`stripe-reader-${reader.id}-checks`}>
          <VStack gap="xs">
            {readerChecklist(test).map(({ check, passed }) => (
              <Text key={check} size="caption" tone={passed ? 'success' : 'danger'}>
                {`${passed ? '✓' : '✗'} ${t(`stripe.check_${check}`)}`}
              </Text>
            ))}
            {test.code && <Text size="caption">{t('stripe.reader_test_code', { code: test.code })}</Text>}
          </VStack>
        </div>
      )}
    </VStack>
  );
}

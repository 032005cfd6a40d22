import { RefreshCw } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Card, Field, HStack, Icon, NumericInput, readNumeric, Segmented, Select, Switch, Text, TextInput, VStack } from '../components';
import { useSaveBlock } from '../settings/page-save';
import type { PrintHost } from './dispatch.ts';
import { PRINTER_COLUMNS, type PrinterLink, type PrinterSettings, type PrinterSettingsStore } from './printer-settings.ts';
import { runStatusKey, usePrinterSection, type PrinterSectionModel, type RunKind } from './printer-section-model.ts';
import { useSampleRows } from './sample-receipt.ts';

/** This till's printer: how it is reached, its paper, and a test print before saving. */
export function PrinterSection({ host, store }: { host?: PrintHost; store?: PrinterSettingsStore } = {}) {
  const { t } = useTranslation();
  const sampleRows = useSampleRows({ withLogo: false });
  const model = usePrinterSection({ sampleRows, host, store });
  useSaveBlock('printer', 1, {
    dirty: model.dirty,
    blocked: model.refused,
    save: async () => {
      model.save();
      return true;
    },
    discard: model.discard,
  });
  return (
    <div data-save-section="printer">
      <Card testId="printer-settings">
        <VStack gap="md">
          {!model.inHost && <Callout testId="printer-browser-note">{t('printer.browser_note')}</Callout>}
          <PrinterConnection model={model} />
          {model.draft.link !== 'none' && <PrinterPaper model={model} />}
        </VStack>
      </Card>
    </div>
  );
}

const change = (model: PrinterSectionModel, patch: Partial<PrinterSettings>) => model.setDraft({ ...model.draft, ...patch });

/** The link choice and, for it, the address or the queue; the guided set-up shows the same fields. */
export function PrinterConnection({ model, withLink = true }: { model: PrinterSectionModel; withLink?: boolean }) {
  const { t } = useTranslation();
  const { draft } = model;
  const links: PrinterLink[] = model.systemAvailable ? ['none', 'network', 'system'] : ['none', 'network'];
  return (
    <VStack gap="md">
      {withLink && (
        <Field label={t('printer.link_label')} hint={t(`printer.hint_${draft.link}`)} composite>
          <Segmented
            options={links.map((link) => ({ value: link, label: t(`printer.link_${link}`), testId: `printer-link-${link}` }))}
            value={draft.link}
            onChange={(link) => change(model, { link })}
            label={t('printer.link_label')}
          />
        </Field>
      )}
      {draft.link === 'network' && <PrinterAddress model={model} />}
      {draft.link === 'system' && <PrinterQueue model={model} />}
    </VStack>
  );
}

export function PrinterAddress({ model }: { model: PrinterSectionModel }) {
  const { t } = useTranslation();
  return (
    <HStack gap="md" align="flex-end">
      <Field label={t('printer.host_label')} width="md">
        <TextInput
          value={model.draft.host}
          onChange={(host) => change(model, { host })}
          placeholder="192.168.1.50"
          inputMode="decimal"
          autoComplete="off"
          testId="printer-host"
        />
      </Field>
      <Field label={t('printer.port_label')} width="xs">
        <WholeNumberInput value={model.draft.port} empty={0} max={65535} onValue={(port) => change(model, { port })} onRefused={(refused) => model.markRefused('port', refused)} testId="printer-port" />
      </Field>
    </HStack>
  );
}

export function PrinterQueue({ model }: { model: PrinterSectionModel }) {
  const { t } = useTranslation();
  const { queues, draft } = model;
  const names = queues ?? [];
  const options = [...names, ...(draft.queue && !names.includes(draft.queue) ? [draft.queue] : [])].map((name) => ({ value: name, label: name }));
  return (
    <HStack gap="sm" align="flex-end">
      <Field label={t('printer.queue_label')} hint={queues === null ? t('printer.queue_loading') : queues.length === 0 ? t('printer.queue_empty') : undefined}>
        <Select
          options={options}
          value={draft.queue || null}
          onChange={(queue) => change(model, { queue })}
          placeholder={t('printer.queue_placeholder')}
          emptyText={queues === null ? t('printer.queue_loading') : t('printer.queue_empty')}
          testId="printer-queue"
        />
      </Field>
      <Button variant="ghost" onClick={model.refreshQueues} label={t('printer.queue_refresh')} testId="printer-queue-refresh">
        <Icon icon={RefreshCw} />
      </Button>
    </HStack>
  );
}

function PrinterPaper({ model }: { model: PrinterSectionModel }) {
  const { t } = useTranslation();
  const { draft } = model;
  return (
    <VStack gap="md">
      <Field label={t('printer.columns_label')} width="md">
        <Select
          options={PRINTER_COLUMNS.map((columns) => ({ value: String(columns), label: t(`printer.columns_${columns}`) }))}
          value={String(draft.columns)}
          onChange={(columns) => change(model, { columns: Number(columns) as PrinterSettings['columns'] })}
          testId="printer-columns"
        />
      </Field>
      <HStack justify="space-between">
        <Text weight="semibold">{t('printer.cut_label')}</Text>
        <Switch checked={draft.cut} onChange={(cut) => change(model, { cut })} label={t('printer.cut_label')} testId="printer-cut" />
      </HStack>
      <Field label={t('printer.code_table_label')} width="sm">
        <WholeNumberInput value={draft.codeTable} empty={19} max={255} onValue={(codeTable) => change(model, { codeTable })} onRefused={(refused) => model.markRefused('codeTable', refused)} testId="printer-code-table" />
      </Field>
      <VStack gap="xs">
        <Text size="caption" tone="muted">
          {t('printer.table_finder_hint')}
        </Text>
        <RunButton model={model} kind="finder" />
      </VStack>
      <RunButton model={model} kind="test" />
      {model.inHost && !model.testPossible && (
        <div data-testid="printer-test-incomplete">
          <Text size="caption" tone="muted">
            {t('printer.test_incomplete')}
          </Text>
        </div>
      )}
    </VStack>
  );
}

/** The test or the finder button with its own status line; one guard holds both. */
export function RunButton({ model, kind }: { model: PrinterSectionModel; kind: RunKind }) {
  const { t } = useTranslation();
  const run = kind === 'test' ? model.test : model.finder;
  const status = runStatusKey(kind, run, model.inHost);
  const acts = model.testPossible && !model.busy;
  return (
    <VStack gap="xs">
      <HStack>
        <Button
          variant="secondary"
          softDisabled={!acts}
          onClick={() => void (acts && (kind === 'test' ? model.runTest() : model.runFinder()))}
          testId={`printer-${kind}`}
        >
          {t(kind === 'test' ? 'printer.test_button' : 'printer.table_finder_button')}
        </Button>
      </HStack>
      {status && (
        <div role="status" data-testid={`printer-${kind}-status`}>
          <Text size="caption" tone={run.step === 'failed' ? 'danger' : 'muted'}>
            {t(status)}
          </Text>
        </div>
      )}
    </VStack>
  );
}

/**
 * A whole number typed freely; an emptied field counts as `empty`. A number above what the setting
 * holds stays as typed and is refused there: the setting keeps its value until a valid one comes.
 */
function WholeNumberInput(props: { value: number; empty: number; max: number; onValue: (value: number) => void; onRefused: (refused: boolean) => void; testId: string }) {
  const { value, empty, max, onValue, onRefused, testId } = props;
  const { t } = useTranslation();
  const shown = (n: number) => (n === empty && empty === 0 ? '' : String(n));
  const [text, setText] = useState(shown(value));
  useEffect(() => {
    if ((readNumeric(text) ?? empty) !== value) setText(shown(value));
  }, [value]);
  const typed = readNumeric(text);
  const tooBig = typed !== null && typed > max;
  return (
    <VStack gap="xs">
      <NumericInput
        value={text}
        decimals={0}
        invalid={tooBig}
        onChange={(next) => {
          setText(next);
          const number = readNumeric(next);
          onRefused(number !== null && number > max);
          if (number === null || number <= max) onValue(number ?? empty);
        }}
        inputMode="numeric"
        testId={testId}
      />
      {tooBig && (
        <span role="alert" data-testid={`${testId}-refused`}>
          <Text size="caption" tone="danger">{t('printer.number_above', { max })}</Text>
        </span>
      )}
    </VStack>
  );
}

import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Card, Field, HStack, RadioCards, Select, Switch, Text, VStack, type SelectOption } from '../../components';
import { useSaveBlock } from '../../settings/page-save';
import type { DisplayState } from './display-window-manager.ts';
import { monitorCaption } from './display-window-manager.ts';
import { customerCandidates, monitorChoiceOf, savedMonitorOf, useDisplaySection, type DisplaySectionModel, type MonitorList } from './display-section-model.ts';
import type { DisplayPlacement } from './local-display-settings.ts';

/** The customer display on a monitor of this till (or, in a browser, in a pop-up). */
export function CustomerDisplaySection() {
  const { t } = useTranslation();
  const model = useDisplaySection({ translate: t });
  useSaveBlock('customer-display', 1, {
    dirty: model.mode === 'native' && model.dirty,
    blocked: false,
    save: async () => {
      model.save();
      return true;
    },
    discard: model.discard,
  });
  return (
    <div data-save-section="customer-display">
      <Card testId="customer-display-settings">{model.mode === 'browser' ? <BrowserDisplay model={model} /> : <NativeDisplay model={model} />}</Card>
    </div>
  );
}

function BrowserDisplay({ model }: { model: DisplaySectionModel }) {
  const { t } = useTranslation();
  const [blocked, setBlocked] = useState(false);
  return (
    <VStack gap="md">
      <Text as="p">{t('displaySettings.browser_note')}</Text>
      <HStack>
        <Button onClick={() => setBlocked(!model.openInBrowser())} testId="display-browser-open">
          {t('displaySettings.browser_open')}
        </Button>
      </HStack>
      {blocked && (
        <Callout tone="warning" testId="display-browser-blocked">
          {t('displaySettings.browser_blocked')}
        </Callout>
      )}
    </VStack>
  );
}

const PLACEMENTS: readonly DisplayPlacement[] = ['fullscreen', 'window'];

function NativeDisplay({ model }: { model: DisplaySectionModel }) {
  const { t } = useTranslation();
  const { draft } = model;
  return (
    <VStack gap="md">
      <HStack justify="space-between">
        <Text weight="semibold">{t('displaySettings.enable_label')}</Text>
        <Switch
          checked={draft.enabled}
          onChange={(enabled) => model.setDraft({ ...draft, enabled })}
          label={t('displaySettings.enable_label')}
          testId="display-enabled"
        />
      </HStack>
      {draft.enabled && (
        <>
          <RadioCards
            label={t('displaySettings.placement_label')}
            options={PLACEMENTS.map((placement) => ({
              value: placement,
              label: t(`displaySettings.placement_${placement}`),
              hint: t(`displaySettings.placement_${placement}_hint`),
              testId: `display-placement-${placement}`,
            }))}
            value={draft.placement}
            onChange={(placement) => model.setDraft({ ...draft, placement })}
          />
          {draft.placement === 'window' ? <Text tone="muted">{t('displaySettings.window_note')}</Text> : <MonitorChoice model={model} />}
        </>
      )}
      <StateLine state={model.state} />
    </VStack>
  );
}

function MonitorChoice({ model }: { model: DisplaySectionModel }) {
  const { t } = useTranslation();
  const { list } = model;
  if (!list) return <Text tone="muted">{t('displaySettings.monitor_loading')}</Text>;
  if (list.monitors.length === 1) {
    return (
      <Callout testId="display-single">
        <Text weight="semibold">{t('displaySettings.single_title')}</Text> {t('displaySettings.single_body')}
      </Callout>
    );
  }
  if (list.monitors.length < 2) return null;
  const { options, value } = monitorOptions(list, model.draft.monitor, t);
  const pick = (choice: string) => {
    const monitor = list.monitors.find((m) => `screen-${m.number}` === choice);
    if (choice === 'auto') model.setDraft({ ...model.draft, monitor: null });
    else if (monitor) model.setDraft({ ...model.draft, monitor: savedMonitorOf(monitor) });
  };
  return (
    <HStack gap="md" align="flex-end">
      <Field label={t('displaySettings.monitor_label')} width="lg">
        <Select options={options} value={value} onChange={pick} testId="display-monitor" />
      </Field>
      <Button variant="secondary" onClick={model.identify} disabled={model.identifyBusy} testId="display-identify">
        {t('displaySettings.identify')}
      </Button>
    </HStack>
  );
}

function monitorOptions(list: MonitorList, saved: DisplaySectionModel['draft']['monitor'], t: (key: string, values?: Record<string, unknown>) => string) {
  const options: SelectOption<string>[] = [{ value: 'auto', label: t('displaySettings.monitor_auto'), testId: 'display-monitor-auto' }];
  for (const monitor of customerCandidates(list)) {
    const name = monitorCaption(monitor, list.till, t);
    const values = { number: monitor.number, name, width: monitor.width, height: monitor.height };
    options.push({
      value: `screen-${monitor.number}`,
      label: name ? t('displaySettings.monitor_caption', values) : t('displaySettings.monitor_caption_unnamed', values),
      testId: `display-monitor-${monitor.number}`,
    });
  }
  const choice = monitorChoiceOf(saved, list);
  if (choice.kind === 'unplugged') {
    const { width, height } = choice.monitor;
    options.push({ value: 'unplugged', label: t('displaySettings.monitor_unplugged', { width, height }), testId: 'display-monitor-unplugged' });
  }
  const value = choice.kind === 'auto' ? 'auto' : choice.kind === 'plugged' ? `screen-${choice.monitor.number}` : 'unplugged';
  return { options, value };
}

function StateLine({ state }: { state: DisplayState | null }) {
  const { t } = useTranslation();
  if (!state) return null;
  const text =
    state.kind === 'shown'
      ? t('displaySettings.state_shown', { number: state.screen })
      : state.kind === 'missing' || state.kind === 'choose'
        ? t(`displaySettings.state_${state.kind}`)
        : null;
  return text ? (
    <div data-testid="display-state">
      <Text tone="muted">{text}</Text>
    </div>
  ) : null;
}

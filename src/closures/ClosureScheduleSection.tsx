import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Callout, Field, Select, Switch, Text, VStack } from '../components';
import { queryKey } from '../services/query-keys.ts';
import { useSession } from '../services/session.service.ts';
import { useSaveBlock } from '../settings/page-save';
import { SCHEDULE_DEFAULTS, scheduleDirty, scheduleOf } from './closure-schedule.ts';
import type { ClosureSchedule } from './closure-types.ts';
import { closureSchedule, saveClosureSchedule } from './closures.api.ts';

const HOURS = Array.from({ length: 24 }, (_, hour) => hour);
const MONTHS = Array.from({ length: 12 }, (_, index) => index + 1);

/** The owner's closure schedule: the hour that ends the business day, the fiscal year's first month, the automatic close. */
export function ClosureScheduleSection() {
  const { t, i18n } = useTranslation();
  const { token } = useSession();
  const client = useQueryClient();
  const key = queryKey('closureSchedule', token);
  const schedule = useQuery({ queryKey: key, enabled: token !== null, queryFn: closureSchedule });
  const loaded = useMemo(() => (schedule.data ? scheduleOf(schedule.data) : SCHEDULE_DEFAULTS), [schedule.data]);
  const [draft, setDraft] = useState<ClosureSchedule>(loaded);
  const [failed, setFailed] = useState(false);
  useEffect(() => setDraft(loaded), [loaded]);

  const months = useMemo(() => {
    const format = new Intl.DateTimeFormat(i18n.language, { month: 'long', timeZone: 'UTC' });
    return MONTHS.map((month) => {
      const name = format.format(new Date(Date.UTC(2026, month - 1, 1)));
      return { value: String(month), label: name.charAt(0).toLocaleUpperCase(i18n.language) + name.slice(1) };
    });
  }, [i18n.language]);

  useSaveBlock('closure-schedule', 1, {
    dirty: scheduleDirty(loaded, draft),
    blocked: false,
    save: async () => {
      try {
        const reply = await saveClosureSchedule(draft);
        client.setQueryData(key, reply);
        setFailed(false);
        return true;
      } catch {
        setDraft(loaded);
        setFailed(true);
        return false;
      }
    },
    discard: () => setDraft(loaded),
  });

  const change = (patch: Partial<ClosureSchedule>) => {
    setFailed(false);
    setDraft((current) => ({ ...current, ...patch }));
  };

  return (
    <div data-save-section="closure-schedule" data-testid="closure-schedule">
      <VStack gap="md">
        {failed && <Callout tone="error">{t('closures.schedule_save_failed')}</Callout>}
        <Field label={t('closures.schedule_closing_hour')} width="sm">
          <Select
            size="sm"
            value={String(draft.closing_hour)}
            onChange={(hour) => change({ closing_hour: Number(hour) })}
            options={HOURS.map((hour) => ({ value: String(hour), label: t('closures.schedule_hour', { hour: String(hour).padStart(2, '0') }) }))}
            testId="closure-schedule-hour"
          />
        </Field>
        <Text size="caption" tone="muted">
          {t('closures.schedule_hour_hint', { timezone: schedule.data?.timezone ?? '' })}
        </Text>
        <Field label={t('closures.schedule_year_start')} width="sm">
          <Select size="sm" value={String(draft.fiscal_year_start_month)} onChange={(month) => change({ fiscal_year_start_month: Number(month) })} options={months} testId="closure-schedule-month" />
        </Field>
        <Field label={t('closures.schedule_auto_close')}>
          <Switch checked={draft.auto_daily_close} onChange={(auto_daily_close) => change({ auto_daily_close })} testId="closure-schedule-auto" />
        </Field>
        <Text size="caption" tone="muted">
          {t('session.auto_daily_close_desc')}
        </Text>
      </VStack>
    </div>
  );
}

import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { startOfDayIn, type MarkingRow } from '@tarvo/caisse-core';
import { Button, Callout, Dialog, Field, HStack, Text, TextInput } from '../components';
import { shopTimeZone } from '../money';
import { DeclarationFields, draftReady, type DeclarationDraft } from './declaration-form';
import { useDeclare } from './DeclarationDialog';
import { shopToday } from './shop-today.ts';

/** How many of the listed unspecified markings were sold before the shop's day. */
export function unspecifiedSoldBefore(rows: readonly MarkingRow[], day: string, timeZone: string): number {
  const before = startOfDayIn(day, timeZone).getTime();
  return rows.filter((row) => row.event === 'assignment' && row.marking_origin === null && Date.parse(row.sold_at!) < before).length;
}

/**
 * Declares every unspecified marking sold before a day, those sold before tracking began. With the
 * whole list at hand it says how many lines that covers and refuses a day that covers none.
 */
export function BulkDeclarationDialog({ rows, complete, onClose }: { rows: readonly MarkingRow[]; complete: boolean; onClose: () => void }) {
  const { t } = useTranslation();
  const today = shopToday();
  const [before, setBefore] = useState(today);
  const [draft, setDraft] = useState<DeclarationDraft>({ declaredOn: today, note: t('markings.bulk_note_default') });
  const [refusal, setRefusal] = useState<string | null>(null);
  const declare = useDeclare();
  const validDay = /^\d{4}-\d{2}-\d{2}$/.test(before);
  const afterToday = validDay && before > today;
  const covered = complete && validDay && !afterToday ? unspecifiedSoldBefore(rows, before, shopTimeZone()) : null;
  const blocked = !validDay || afterToday || covered === 0 || !draftReady(draft, today) || declare.busy;
  const confirm = async () => {
    const failure = await declare.send({ pending_before: before }, draft);
    if (failure === null) onClose();
    else setRefusal(failure);
  };
  return (
    <Dialog
      open
      width={520}
      onClose={onClose}
      title={t('markings.bulk_title')}
      testId="markings-bulk-declaration"
      footer={
        <HStack gap="sm" justify="flex-end">
          <Button variant="ghost" onClick={onClose}>
            {t('markings.cancel')}
          </Button>
          <Button disabled={blocked} onClick={() => void confirm()} testId="markings-bulk-confirm">
            {t('markings.bulk_confirm')}
          </Button>
        </HStack>
      }
    >
      <Field label={t('markings.bulk_before')} width="sm" error={afterToday ? t('markings.bulk_after_today') : covered === 0 ? t('markings.bulk_none') : undefined}>
        <TextInput type="date" value={before} max={today} onChange={setBefore} testId="markings-bulk-before" />
      </Field>
      {covered !== null && covered > 0 && (
        <div data-testid="markings-bulk-covers">
          <Text tone="muted">{t('markings.bulk_covers', { count: covered })}</Text>
        </div>
      )}
      <DeclarationFields draft={draft} today={today} onChange={setDraft} />
      {refusal && <Callout tone="error">{t(refusal)}</Callout>}
    </Dialog>
  );
}

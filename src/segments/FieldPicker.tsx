import { SEGMENT_FAMILIES, SEGMENT_FIELDS, SEGMENT_FIELD_NAMES, type SegmentField } from '@tarvo/caisse-core';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Text, TextInput } from '../components';

const fold = (text: string) => text.normalize('NFD').replace(/\p{M}/gu, '').toLowerCase();

/** A button that opens the searchable list of fields, grouped by family. */
export function FieldPicker({ label, onPick, testId }: { label: string; onPick(field: SegmentField): void; testId: string }) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const [search, setSearch] = useState('');
  if (!open) {
    return (
      <Button size="sm" variant="secondary" onClick={() => setOpen(true)} testId={testId}>
        {label}
      </Button>
    );
  }
  const wanted = fold(search.trim());
  const shown = SEGMENT_FIELD_NAMES.filter((field) => !wanted || fold(t(`segments.field.${field}`)).includes(wanted));
  const pick = (field: SegmentField) => {
    setOpen(false);
    setSearch('');
    onPick(field);
  };
  return (
    <div className="tv-segments__picker" data-testid={`${testId}-panel`}>
      <div className="tv-segments__picker-search">
        <TextInput size="sm" autoFocus value={search} onChange={setSearch} onEscape={() => setOpen(false)} placeholder={t('segments.picker_search')} testId={`${testId}-search`} />
        <Button size="sm" variant="ghost" onClick={() => setOpen(false)}>{t('segments.cancel')}</Button>
      </div>
      {shown.length === 0 && <Text tone="muted">{t('segments.picker_none')}</Text>}
      {SEGMENT_FAMILIES.map((family) => {
        const fields = shown.filter((field) => SEGMENT_FIELDS[field].family === family);
        if (fields.length === 0) return null;
        return (
          <div key={family} role="group" aria-label={t(`segments.family.${family}`)} className="tv-segments__picker-family">
            <Text size="caption" tone="muted" weight="semibold">{t(`segments.family.${family}`)}</Text>
            <div className="tv-segments__picker-fields">
              {fields.map((field) => (
                <Button key={field} size="sm" variant="soft" onClick={() => pick(field)} testId={`segment-pick-${field}`}>
                  {t(`segments.field.${field}`)}
                </Button>
              ))}
            </div>
          </div>
        );
      })}
    </div>
  );
}

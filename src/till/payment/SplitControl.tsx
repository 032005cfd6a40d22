import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, HStack, Text, TextInput } from '../../components';
import { SPLIT_PARTS, type Split } from './payment-lines.ts';

/** Arms an equal split of what remains, or shows which part comes next. */
export function SplitControl({ split, onChange, disabled }: { split: Split | null; onChange: (split: Split | null) => void; disabled: boolean }) {
  const { t } = useTranslation();
  const [parts, setParts] = useState('2');
  const count = Number(parts);
  const valid = Number.isInteger(count) && count >= SPLIT_PARTS.min && count <= SPLIT_PARTS.max;
  if (split) {
    return (
      <HStack gap="sm">
        <Text data-testid="split-armed">{t('caisse.payment_split_armed', { taken: split.taken + 1, parts: split.parts })}</Text>
        <Button variant="link" onClick={() => onChange(null)}>
          {t('caisse.payment_split_cancel')}
        </Button>
      </HStack>
    );
  }
  return (
    <HStack gap="sm" wrap>
      <label className="tv-pay__split-parts">
        <Text size="caption">{t('caisse.payment_split_parts')}</Text>
        <TextInput value={parts} onChange={setParts} inputMode="numeric" size="sm" testId="split-parts" disabled={disabled} />
      </label>
      <Button variant="outline" size="sm" disabled={disabled || !valid} onClick={() => onChange({ parts: count, taken: 0 })} testId="split-arm">
        {t('caisse.payment_split')}
      </Button>
    </HStack>
  );
}

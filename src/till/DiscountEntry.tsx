import { useTranslation } from 'react-i18next';
import { Field, HStack, Segmented, TextInput } from '../components';
import { decimalMark } from '../money';
import type { DiscountDraft, RefusalText } from './ticket/discount-entry.ts';

interface DiscountEntryProps {
  label: string;
  draft: DiscountDraft;
  onChange: (draft: DiscountDraft) => void;
  /** The live verdict of the pricing checks on what is typed. */
  refusal: RefusalText | null;
  onEnter?: () => void;
  onEscape?: () => void;
  disabled?: boolean;
  /** Takes the focus when shown: the cashier opened the entry to type in it. */
  autoFocus?: boolean;
  testId: string;
}

/** A discount typed as a percent or an amount, with why it does not fit as it is typed. */
export function DiscountEntry({ label, draft, onChange, refusal, onEnter, onEscape, disabled = false, autoFocus = false, testId }: DiscountEntryProps) {
  const { t } = useTranslation();
  return (
    <Field label={label} error={refusal ? <span data-testid={`${testId}-refusal`}>{t(refusal.key, refusal.values)}</span> : undefined}>
      <HStack gap="sm" className="tv-discount-entry">
        <Segmented
          size="sm"
          label={t('ticket.discount_type')}
          value={draft.type}
          onChange={(type) => onChange({ ...draft, type })}
          options={[
            { value: 'percent', label: t('ticket.discount_percent'), disabled, testId: `${testId}-percent` },
            { value: 'amount', label: t('ticket.discount_amount'), disabled, testId: `${testId}-amount` },
          ]}
        />
        <TextInput
          value={draft.text}
          onChange={(text) => onChange({ ...draft, text })}
          onEnter={onEnter}
          onEscape={onEscape}
          inputMode="decimal"
          autoComplete="off"
          disabled={disabled}
          autoFocus={autoFocus}
          placeholder={draft.type === 'percent' ? '10' : `5${decimalMark()}00`}
          aria-label={t('ticket.discount_value')}
          testId={`${testId}-value`}
        />
      </HStack>
    </Field>
  );
}

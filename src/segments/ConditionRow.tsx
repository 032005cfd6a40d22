import { LANGUAGES, SEGMENT_FIELDS, isSegmentField, type SegmentFieldSpec } from '@tarvo/caisse-core';
import { useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Select, Text, TextInput } from '../components';
import { formatMoneyWithoutSymbol, parseMoney } from '../money/money.ts';
import { MoneyField } from '../money/MoneyField';
import type { DraftCondition } from './draft.ts';

type Json = Record<string, unknown>;

/** Sets or (for undefined) removes a key: a value being typed that does not read stays absent. */
function withKey(object: Json, key: string, value: unknown): Json {
  const next = { ...object };
  if (value === undefined) delete next[key];
  else next[key] = value;
  return next;
}

const wholeNumber = (text: string) => (/^\d+$/.test(text.trim()) ? Number(text.trim()) : undefined);

/** A whole number typed as text; the condition holds it only while it reads as one. */
function CountInput({ value, onChange, label, testId }: { value: unknown; onChange(value: number | undefined): void; label: string; testId: string }) {
  const [text, setText] = useState(typeof value === 'number' ? String(value) : '');
  return (
    <TextInput
      size="sm"
      inputMode="numeric"
      aria-label={label}
      className="tv-segments__count"
      value={text}
      onChange={(typed) => {
        setText(typed);
        onChange(wholeNumber(typed));
      }}
      testId={testId}
    />
  );
}

function MoneyValue({ value, onChange }: { value: unknown; onChange(value: number | undefined): void }) {
  const { t } = useTranslation();
  const [text, setText] = useState(typeof value === 'number' ? formatMoneyWithoutSymbol(value) : '');
  const input = parseMoney(text);
  return (
    <MoneyField
      label={t('segments.amount')}
      value={text}
      input={input}
      onChange={(typed) => {
        setText(typed);
        const read = parseMoney(typed);
        onChange(read.kind === 'amount' ? read.cents : undefined);
      }}
      testId="segment-value-money"
    />
  );
}

function TextValue({ value, onChange, maxLength, testId }: { value: unknown; onChange(value: string | undefined): void; maxLength: number; testId: string }) {
  const { t } = useTranslation();
  return (
    <TextInput
      size="sm"
      aria-label={t('segments.value')}
      maxLength={maxLength}
      value={typeof value === 'string' ? value : ''}
      onChange={(typed) => onChange(typed === '' ? undefined : typed)}
      testId={testId}
    />
  );
}

const CONSENT_VALUES = ['given', 'refused', 'never_asked'];

/** The value editor of a field's kind. */
function ValueEditor({ field, spec, condition, change }: { field: string; spec: SegmentFieldSpec; condition: Json; change(key: string, value: unknown): void }) {
  const { t } = useTranslation();
  const set = (value: unknown) => change('value', value);
  switch (spec.kind) {
    case 'number':
      return (
        <>
          <CountInput value={condition.value} onChange={set} label={t('segments.value')} testId="segment-value-count" />
          <Text size="caption">{t('segments.purchases_unit')}</Text>
        </>
      );
    case 'money_cents':
      return <MoneyValue value={condition.value} onChange={set} />;
    case 'text':
      return <TextValue value={condition.value} onChange={set} maxLength={120} testId="segment-value-text" />;
    case 'tag':
      return <TextValue value={condition.value} onChange={set} maxLength={40} testId="segment-value-tag" />;
    case 'customer_group': {
      const ids = Array.isArray(condition.value) ? (condition.value as string[]) : [];
      return (
        <TextInput
          size="sm"
          aria-label={t('segments.groups')}
          placeholder={t('segments.groups_hint')}
          value={ids.join(', ')}
          onChange={(typed) => {
            const list = [...new Set(typed.split(',').map((id) => id.trim()).filter(Boolean))];
            set(list.length > 0 ? list : undefined);
          }}
          testId="segment-value-groups"
        />
      );
    }
    case 'enum': {
      if (spec.valuePattern) {
        return (
          <TextInput
            size="sm"
            aria-label={t('segments.country_code')}
            placeholder="FR"
            maxLength={2}
            className="tv-segments__count"
            value={typeof condition.value === 'string' ? condition.value : ''}
            onChange={(typed) => set(typed.trim() === '' ? undefined : typed.trim().toUpperCase())}
            testId="segment-value-country"
          />
        );
      }
      const label = (value: string) =>
        field === 'locale' ? (LANGUAGES.find((language) => language.code === value)?.label ?? value) : CONSENT_VALUES.includes(value) ? t(`segments.consent.${value}`) : t(`segments.customer_type.${value}`);
      return (
        <Select
          size="sm"
          label={t('segments.value')}
          value={typeof condition.value === 'string' ? condition.value : null}
          placeholder={t('segments.choose')}
          onChange={set}
          options={(spec.values ?? []).map((value) => ({ value, label: label(value) }))}
          testId="segment-value-choice"
        />
      );
    }
    default:
      return null;
  }
}

interface ConditionRowProps {
  item: DraftCondition;
  onChange(condition: Json): void;
  onRemove(): void;
  /** The drag handle, given by the sortable list. */
  handle: ReactNode;
}

/** One condition: its field, operator, value and parameters; an unavailable one can only be removed. */
export function ConditionRow({ item, onChange, onRemove, handle }: ConditionRowProps) {
  const { t } = useTranslation();
  const { condition } = item;
  const field = String(condition.field ?? '');
  const remove = (
    <Button size="sm" variant="ghost" onClick={onRemove} testId="segment-condition-remove">
      {t('segments.remove')}
    </Button>
  );
  if (item.unavailable || !isSegmentField(field)) {
    return (
      <div className="tv-segments__condition tv-segments__condition--unavailable" data-testid="segment-condition-unavailable">
        {handle}
        <Text weight="semibold" tone="warning">{t('segments.condition_unavailable')}</Text>
        <Text size="caption" tone="muted" mono>{field}</Text>
        {remove}
      </div>
    );
  }
  const spec: SegmentFieldSpec = SEGMENT_FIELDS[field];
  const change = (key: string, value: unknown) => onChange(withKey(condition, key, value));
  const params = (condition.params ?? {}) as Json;
  const changeParam = (key: string, value: unknown) => {
    const next = withKey(params, key, value);
    change('params', Object.keys(next).length > 0 ? next : undefined);
  };
  return (
    <div className="tv-segments__condition" data-testid="segment-condition">
      {handle}
      <Text weight="semibold">{t(`segments.field.${field}`)}</Text>
      {spec.operators.length > 0 && (
        <Select
          size="sm"
          label={t('segments.operator_label')}
          value={typeof condition.operator === 'string' ? condition.operator : null}
          onChange={(operator) => change('operator', operator)}
          options={spec.operators.map((operator) => ({ value: operator, label: t(`segments.operator.${operator}`) }))}
          testId="segment-operator"
        />
      )}
      <ValueEditor field={field} spec={spec} condition={condition} change={change} />
      {spec.params.includes('category') && (
        <>
          <Text size="caption">{t('segments.category')}</Text>
          <TextValue value={params.category} onChange={(value) => changeParam('category', value)} maxLength={64} testId="segment-param-category" />
        </>
      )}
      {spec.params.includes('months') && (
        <>
          <Text size="caption">{t(field === 'no_purchase_for' ? 'segments.months_since' : 'segments.months_within')}</Text>
          <CountInput value={params.months} onChange={(months) => changeParam('months', months)} label={t('segments.months')} testId="segment-param-months" />
          <Text size="caption">{t('segments.months')}</Text>
        </>
      )}
      {remove}
    </div>
  );
}

import { useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Field, HStack, Select, Spinner, Text, TextInput, VStack } from '../../components';
import { createAddressSuggester, fetchAddressSuggestions, type AddressSuggestion, type SuggestionState } from './address-suggestions.ts';
import { countryName, countryOptions } from './countries.ts';
import type { AddressDraft } from './customer-form.logic.ts';

interface AddressFieldsProps {
  title: string;
  hint?: string;
  address: AddressDraft;
  onChange(address: AddressDraft): void;
  shopCountry: string | null;
  testId: string;
}

const fromSuggestion = (address: AddressDraft, suggestion: AddressSuggestion): AddressDraft => ({
  ...address,
  address_line1: suggestion.address_line1 ?? address.address_line1,
  postal_code: suggestion.postal_code ?? address.postal_code,
  city: suggestion.city ?? address.city,
  region: suggestion.region ?? address.region,
  country: suggestion.country ?? address.country,
  country_code: suggestion.country_code ?? address.country_code,
});

/** One address: its first line offers suggestions while typing; the country is picked, frequent ones first. */
export function AddressFields({ title, hint, address, onChange, shopCountry, testId }: AddressFieldsProps) {
  const { t, i18n } = useTranslation();
  const language = i18n.language;
  const [state, setState] = useState<SuggestionState>({ kind: 'idle' });
  const suggester = useRef<ReturnType<typeof createAddressSuggester>>(null);
  suggester.current ??= createAddressSuggester(fetchAddressSuggestions, setState);
  useEffect(() => () => suggester.current?.stop(), []);
  const countries = useMemo(() => countryOptions(language, shopCountry), [language, shopCountry]);
  const set = (part: keyof AddressDraft, value: string) => onChange({ ...address, [part]: value });

  const typeLine = (value: string) => {
    set('address_line1', value);
    suggester.current!.type(value, language);
  };
  const choose = (suggestion: AddressSuggestion) => {
    suggester.current!.stop();
    setState({ kind: 'idle' });
    onChange(fromSuggestion(address, suggestion));
  };

  return (
    <div className="tv-customer-form__address" data-testid={testId}>
      <Text weight="semibold">{title}</Text>
      {hint && <Text tone="muted" size="caption">{hint}</Text>}
      <Field label={t('customer_form.address_line1')}>
        <TextInput value={address.address_line1} onChange={typeLine} autoComplete="off" maxLength={200} testId={`${testId}-line1`} />
      </Field>
      {state.kind === 'searching' && (
        <HStack gap="xs">
          <Spinner size="sm" />
          <Text tone="muted" size="caption">{t('customer_form.suggest_searching')}</Text>
        </HStack>
      )}
      {state.kind === 'unavailable' && (
        <span data-testid={`${testId}-unavailable`}>
          <Text tone="muted" size="caption">{t('customer_form.suggest_unavailable')}</Text>
        </span>
      )}
      {state.kind === 'done' &&
        (state.suggestions.length === 0 ? (
          <Text tone="muted" size="caption">{t('customer_form.suggest_none')}</Text>
        ) : (
          <VStack gap="xs">
            {state.suggestions.map((suggestion) => (
              <Button key={suggestion.label} size="sm" variant="ghost" onClick={() => choose(suggestion)}>
                {suggestion.label}
              </Button>
            ))}
          </VStack>
        ))}
      <Field label={t('customer_form.address_line2')}>
        <TextInput value={address.address_line2} onChange={(value) => set('address_line2', value)} maxLength={200} />
      </Field>
      <HStack gap="sm" align="start">
        <Field label={t('customer_form.postal_code')} width="xs">
          <TextInput value={address.postal_code} onChange={(value) => set('postal_code', value)} maxLength={20} testId={`${testId}-postal`} />
        </Field>
        <Field label={t('customer_form.city')}>
          <TextInput value={address.city} onChange={(value) => set('city', value)} maxLength={200} testId={`${testId}-city`} />
        </Field>
      </HStack>
      <HStack gap="sm" align="start">
        <Field label={t('customer_form.country')}>
          <Select
            options={countries}
            value={address.country_code || null}
            onChange={(code) => onChange({ ...address, country_code: code, country: countryName(code, language) })}
            placeholder={t('customer_form.country_none')}
            testId={`${testId}-country`}
          />
        </Field>
        <Field label={t('customer_form.region')}>
          <TextInput value={address.region} onChange={(value) => set('region', value)} maxLength={200} />
        </Field>
      </HStack>
    </div>
  );
}

import { LANGUAGES, type CustomerType, type Language } from '@tarvo/caisse-core';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Drawer, Field, HStack, Segmented, Select, Spinner, Text, TextInput, pushToast, useDirtyCloseGuard } from '../../components';
import { useDisplaySelfEntry } from '../../customer-display/controller/display-self-entry.ts';
import { refusalText } from '../../errors/refusal-text.ts';
import { queryKey } from '../../services/query-keys.ts';
import { useEstablishmentProfile } from '../../services/session-queries.ts';
import { useSession } from '../../services/session.service.ts';
import { createCustomer, fetchCustomer, updateCustomer, type CustomerRecord } from '../customer-record.ts';
import { AddressFields } from './AddressFields';
import { ConsentBox } from './ConsentBox';
import { blankForm, createBody, formOf, isDirty, REQUIRED_FIELDS, saveBlockers, TYPE_FIELDS, updateBody, type CustomerForm, type TextField } from './customer-form.logic.ts';
import { withSelfEntry } from './self-entry-fields.ts';
import { TagsField } from './TagsField';
import './customer-form.css';

export interface CustomerFormDrawerProps {
  /** The record edited; none creates a customer. */
  customerId?: string;
  /** A new customer's starting values (a quick creation from a search). */
  initial?: CustomerForm;
  onClose(): void;
  /** Takes over from `onClose` once the record is saved. */
  onSaved?(record: CustomerRecord): void;
}

const SAVE_REFUSALS = [
  { code: 'EMAIL_ALREADY_EXISTS', key: 'customer_form.error_email_already_exists' },
  { code: 'COMPANY_NAME_REQUIRED', key: 'customer_form.error_company_name_required' },
];

const IDENTITY_LABELS: Record<CustomerType, Partial<Record<TextField, string>>> = {
  individual: { first_name: 'customer_form.first_name', last_name: 'customer_form.last_name', birth_date: 'customer_form.birth_date' },
  company: {
    company_name: 'customer_form.company_name',
    registration_number: 'customer_form.registration_number',
    vat_number: 'customer_form.vat_number',
    first_name: 'customer_form.contact_first_name',
    last_name: 'customer_form.contact_last_name',
  },
};

const FIELD_INPUTS: Partial<Record<TextField, { type?: string; maxLength?: number }>> = { birth_date: { type: 'date', maxLength: 10 }, vat_number: { maxLength: 40 } };

/** Creates or edits a customer record: identity by type, contact, addresses, then consents, tags and note. */
export function CustomerFormDrawer({ customerId, initial, onClose, onSaved }: CustomerFormDrawerProps) {
  const { t } = useTranslation();
  const { token } = useSession();
  const client = useQueryClient();
  const shopCountry = useEstablishmentProfile().profile?.legal_country_code ?? null;
  const editing = customerId !== undefined;
  const record = useQuery({ queryKey: queryKey('customer', token, customerId), enabled: editing && token !== null, queryFn: () => fetchCustomer(customerId!), retry: false });
  const [loaded, setLoaded] = useState<CustomerForm | null>(editing ? null : blankForm());
  const [form, setForm] = useState<CustomerForm>(() => initial ?? blankForm());
  const [saving, setSaving] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const [selfEntryDone, setSelfEntryDone] = useState(false);
  const busy = useRef(false);

  useEffect(() => {
    if (!editing || loaded || !record.data) return;
    const fromRecord = formOf(record.data);
    setLoaded(fromRecord);
    setForm(fromRecord);
  }, [editing, loaded, record.data]);

  const selfEntry = useDisplaySelfEntry({
    onDraft: (draft) => setForm((current) => withSelfEntry(current, draft)),
    onSubmit: (draft) => {
      setForm((current) => withSelfEntry(current, draft));
      setSelfEntryDone(true);
    },
    onCancel: () => selfEntry.close(),
  });

  const dirty = loaded !== null && isDirty(form, loaded, editing);
  const guardClose = useDirtyCloseGuard(() => dirty && !saving);
  const close = () =>
    guardClose(() => {
      selfEntry.close();
      onClose();
    });
  const blockers = loaded ? saveBlockers(form, saving) : ['saving'];
  const type = form.customer_type;
  const setField = (field: TextField, value: string) => {
    setFailure(null);
    setForm((current) => ({ ...current, fields: { ...current.fields, [field]: value } }));
  };
  const update = (patch: Partial<CustomerForm>) => {
    setFailure(null);
    setForm((current) => ({ ...current, ...patch }));
  };

  const save = async () => {
    if (busy.current || blockers.length > 0 || !loaded) return;
    busy.current = true;
    setSaving(true);
    setFailure(null);
    try {
      const saved = editing ? await updateCustomer(customerId!, updateBody(form, loaded)) : await createCustomer(createBody(form));
      selfEntry.close();
      client.setQueryData(queryKey('customer', token, saved.id), saved);
      void client.invalidateQueries({ queryKey: ['customers'] });
      pushToast({ tone: 'positive', message: t('customer_form.saved') });
      if (onSaved) onSaved(saved);
      else onClose();
    } catch (error) {
      setFailure(refusalText(SAVE_REFUSALS, error, t, 'customer_form.error_save_failed'));
    } finally {
      busy.current = false;
      setSaving(false);
    }
  };

  const required = new Set<TextField>(type ? REQUIRED_FIELDS[type] : []);
  const textField = (field: TextField, label: string, extra: { type?: string; maxLength?: number } = {}) => (
    <Field
      key={field}
      label={required.has(field) ? `${t(label)} *` : t(label)}
      hint={required.has(field) && blockers.includes(`required:${field}`) ? t('customer_form.required') : undefined}
      error={field === 'email' && blockers.includes('email') ? t('customer_form.email_invalid') : undefined}
    >
      <TextInput value={form.fields[field]} onChange={(value) => setField(field, value)} maxLength={extra.maxLength ?? 200} type={extra.type} testId={`customer-${field}`} />
    </Field>
  );
  const localeOptions = [{ value: '', label: t('customer_form.locale_shop') }, ...LANGUAGES.map((language) => ({ value: language.code, label: language.label }))];

  return (
    <Drawer
      open
      width="sm"
      onClose={close}
      title={t(editing ? 'customer_form.title_edit' : 'customer_form.title_new')}
      testId="customer-form"
      footer={
        <HStack gap="sm" justify="end">
          <Button variant="secondary" onClick={close}>
            {t('customer_form.cancel')}
          </Button>
          <Button onClick={() => void save()} disabled={blockers.length > 0} testId="customer-form-save">
            {t('customer_form.save')}
          </Button>
        </HStack>
      }
    >
      {editing && record.isError ? (
        <Callout tone="error">{t('customer_form.load_failed')}</Callout>
      ) : !loaded ? (
        <Spinner />
      ) : (
        <div className="tv-customer-form">
          {selfEntry.offered && (
            <Button variant="outline" onClick={selfEntry.open} testId="customer-self-entry">
              {t('customer_form.self_entry')}
            </Button>
          )}
          {selfEntry.active && (
            <Callout tone="info" action={<Button size="sm" variant="outline" onClick={selfEntry.close}>{t('customer_form.self_entry_stop')}</Button>}>
              {t(selfEntryDone ? 'customer_form.self_entry_done' : 'customer_form.self_entry_running')}
            </Callout>
          )}
          <section className="tv-customer-form__section" data-section="identity">
            <Text size="section">{t('customer_form.section_identity')}</Text>
            <Field label={t('customer_form.type')} composite>
              <Segmented<CustomerType>
                options={[
                  { value: 'individual', label: t('customer_form.type_individual'), testId: 'customer-type-individual' },
                  { value: 'company', label: t('customer_form.type_company'), testId: 'customer-type-company' },
                ]}
                value={type ?? 'individual'}
                onChange={(customer_type) => update({ customer_type })}
              />
            </Field>
            <div className="tv-customer-form__grid">
              {(TYPE_FIELDS[type ?? 'individual'] as readonly TextField[])
                .filter((field) => IDENTITY_LABELS[type ?? 'individual'][field])
                .map((field) => textField(field, IDENTITY_LABELS[type ?? 'individual'][field]!, FIELD_INPUTS[field]))}
            </div>
          </section>
          <section className="tv-customer-form__section" data-section="contact">
            <Text size="section">{t('customer_form.section_contact')}</Text>
            <div className="tv-customer-form__grid">
              {textField('email', 'customer_form.email', { type: 'email', maxLength: 320 })}
              {textField('phone', 'customer_form.phone', { type: 'tel' })}
              {textField('phone_landline', 'customer_form.phone_landline', { type: 'tel' })}
              <Field label={t('customer_form.locale')}>
                <Select options={localeOptions} value={form.locale ?? ''} onChange={(code) => update({ locale: code === '' ? null : (code as Language) })} testId="customer-locale" />
              </Field>
            </div>
          </section>
          <section className="tv-customer-form__section" data-section="address">
            <Text size="section">{t('customer_form.section_address')}</Text>
            <AddressFields title={t('customer_form.billing_address')} address={form.billing_address} onChange={(billing_address) => update({ billing_address })} shopCountry={shopCountry} testId="customer-billing" />
            <AddressFields
              title={t('customer_form.delivery_address')}
              hint={t('customer_form.delivery_hint')}
              address={form.delivery_address}
              onChange={(delivery_address) => update({ delivery_address })}
              shopCountry={shopCountry}
              testId="customer-delivery"
            />
          </section>
          <section className="tv-customer-form__section" data-section="extra">
            <Text size="section">{t('customer_form.section_extra')}</Text>
            <Field label={t('customer_form.consents')} composite>
              <ConsentBox label={t('customer_form.email_consent')} stored={loaded.email_consent} value={form.email_consent} onChange={(email_consent) => update({ email_consent })} testId="customer-email-consent" />
              <ConsentBox label={t('customer_form.sms_consent')} stored={loaded.sms_consent} value={form.sms_consent} onChange={(sms_consent) => update({ sms_consent })} testId="customer-sms-consent" />
            </Field>
            <TagsField tags={form.tags} onChange={(tags) => update({ tags })} />
            <Field label={t('customer_form.note')} hint={t('customer_form.note_hint')}>
              <textarea className="tv-customer-form__note" value={form.note} maxLength={5000} rows={3} onChange={(event) => update({ note: event.target.value })} data-testid="customer-note" />
            </Field>
          </section>
          {failure && (
            <Callout tone="error" testId="customer-form-error">
              {failure}
            </Callout>
          )}
        </div>
      )}
    </Drawer>
  );
}

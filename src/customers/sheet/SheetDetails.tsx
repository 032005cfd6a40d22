import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Card, Text } from '../../components';
import type { CustomerAddress } from '@tarvo/caisse-core';
import type { CustomerRecord } from '../customer-record.ts';

// Countries whose company number has a name of its own; elsewhere it is a registration number.
const NAMED_REGISTRATIONS = new Set(['FR', 'BE', 'CH']);

export const addressLines = (address: CustomerAddress) =>
  [address.address_line1, address.address_line2, [address.postal_code, address.city].filter(Boolean).join(' '), address.region, address.country]
    .filter((line): line is string => Boolean(line && line.trim()))
    .join('\n');

/** The key of the registration number's label, by the country the customer is billed in. */
export function registrationLabelKey(countryCode: string | null | undefined): string {
  const country = (countryCode ?? '').toUpperCase();
  return `customer_sheet.registration_${NAMED_REGISTRATIONS.has(country) ? country : 'elsewhere'}`;
}

/** Contact details, addresses, consents and the rest of an active record; absent fields are left out. */
export function SheetDetails({ customer }: { customer: CustomerRecord }) {
  const { t, i18n } = useTranslation();
  const day = (iso: string) => new Intl.DateTimeFormat(i18n.language, { dateStyle: 'medium', ...(iso.length === 10 ? { timeZone: 'UTC' } : {}) }).format(new Date(iso));
  const consent = (value: boolean | null | undefined, at: string | null | undefined) => {
    if (value === null || value === undefined) return t('customer_sheet.consent_unknown');
    const answer = t(value ? 'customer_sheet.consent_yes' : 'customer_sheet.consent_no');
    return at ? `${answer} · ${t('customer_sheet.consent_date', { date: day(at) })}` : answer;
  };
  const billing = customer.billing_address ? addressLines(customer.billing_address) : '';
  const delivery = customer.delivery_address ? addressLines(customer.delivery_address) : '';
  const rows: [string, ReactNode, string][] = [
    [t('customer_sheet.field_email'), customer.email, 'email'],
    [t('customer_sheet.field_phone'), customer.phone, 'phone'],
    [t('customer_sheet.field_landline'), customer.phone_landline, 'landline'],
    [t('customer_sheet.field_birth_date'), customer.birth_date ? day(customer.birth_date) : null, 'birth-date'],
    [t(registrationLabelKey(customer.billing_address?.country_code)), customer.registration_number, 'registration'],
    [t('customer_sheet.field_vat'), customer.vat_number, 'vat'],
    [t('customer_sheet.field_billing'), billing ? `${billing}${delivery ? '' : `\n${t('customer_sheet.delivery_same')}`}` : null, 'billing'],
    [t('customer_sheet.field_delivery'), delivery || null, 'delivery'],
    [t('customer_sheet.consent_email'), consent(customer.email_consent, customer.email_consent_at), 'consent-email'],
    [t('customer_sheet.consent_sms'), consent(customer.sms_consent, customer.sms_consent_at), 'consent-sms'],
    [t('customer_sheet.field_platform'), customer.tarvo_customer_id, 'platform'],
    [t('customer_sheet.field_tags'), customer.tags?.length ? customer.tags.join(', ') : null, 'tags'],
  ];
  return (
    <Card>
      <Text size="md" weight="semibold">
        {t('customer_sheet.details_title')}
      </Text>
      <dl className="tv-customer-sheet__details" data-testid="customer-details">
        {rows
          .filter(([, value]) => value !== null && value !== undefined && value !== '')
          .map(([label, value, id]) => (
            <div key={id} style={{ display: 'contents' }} data-testid={`customer-detail-${id}`}>
              <dt>
                <Text tone="muted">{label}</Text>
              </dt>
              <dd>
                <Text>{value}</Text>
              </dd>
            </div>
          ))}
      </dl>
    </Card>
  );
}

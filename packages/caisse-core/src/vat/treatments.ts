import { DOMESTIC_COUNTRIES, EU_COUNTRIES, FRENCH_OVERSEAS } from '../countries/sets.ts';
import { VAT_TREATMENT_TRAITS, type VatTreatment } from './vocabulary.ts';

export interface TreatmentCustomer {
  readonly type?: string | null;
  readonly billingCountryCode?: string | null;
  readonly vatNumber?: string | null;
}

/** Whether a customer may be billed under a treatment. */
export function treatmentFitsCustomer(treatment: VatTreatment, customer: TreatmentCustomer | null | undefined): boolean {
  if (treatment === 'standard') return true;
  if (!customer) return false;
  if (VAT_TREATMENT_TRAITS[treatment].customer === 'b2b' && customer.type !== 'company') return false;
  if (treatment === 'diplomatic') return true;
  const country = (customer.billingCountryCode ?? '').trim().toUpperCase();
  if (country === '' || DOMESTIC_COUNTRIES.has(country) || FRENCH_OVERSEAS.has(country)) return false;
  const inEu = EU_COUNTRIES.has(country);
  if (treatment === 'eu_b2b_goods' || treatment === 'eu_reverse_charge_services') {
    return inEu && (customer.vatNumber ?? '').trim() !== '';
  }
  return !inEu;
}

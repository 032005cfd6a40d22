import type { CustomerType } from '@tarvo/caisse-core';
import { blankForm, type CustomerForm } from './customer-form.logic.ts';

/**
 * A new customer's form started from what was searched: an address fills the e-mail, digits
 * without letters the phone, a company's name the company, and anything else the first and last name.
 */
export function quickCreateForm(search: string, type: CustomerType): CustomerForm {
  const form = blankForm();
  const text = search.trim().replace(/\s+/g, ' ');
  const fields = { ...form.fields };
  if (text.includes('@')) fields.email = text;
  else if (/\d/.test(text) && !/\p{L}/u.test(text)) fields.phone = text;
  else if (type === 'company') fields.company_name = text;
  else {
    const [first = '', ...rest] = text.split(' ');
    fields.first_name = first;
    fields.last_name = rest.join(' ');
  }
  return { ...form, customer_type: type, fields };
}

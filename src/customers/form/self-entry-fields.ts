import type { SelfEntryDraft } from '../../customer-display/protocol';
import { formatInternational } from '../../customer-display/screens/phone.ts';
import type { CustomerForm } from './customer-form.logic.ts';

/** What the customer typed on the display, over the form: only what they filled; a ticked box is their consent. */
export function withSelfEntry(form: CustomerForm, draft: SelfEntryDraft): CustomerForm {
  const fields = { ...form.fields };
  if (draft.firstName.trim()) fields.first_name = draft.firstName.trim();
  if (draft.lastName.trim()) fields.last_name = draft.lastName.trim();
  if (draft.email.trim()) fields.email = draft.email.trim();
  const phone = formatInternational(draft.phoneNational, draft.phoneCountry);
  if (phone) fields.phone = phone;
  return { ...form, fields, email_consent: draft.marketingOptIn ? true : form.email_consent };
}

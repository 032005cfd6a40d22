import { isEmailAddress } from '@tarvo/caisse-core';
import { SELF_ENTRY_FIELDS, type SelfEntryDraft, type SelfEntryField, type SelfEntryScreen } from '../protocol';
import { capitaliseName } from './keyboards';

export function startingDraft(screen: SelfEntryScreen): SelfEntryDraft {
  return (
    screen.draft ?? {
      firstName: '',
      lastName: '',
      email: '',
      phoneCountry: screen.phoneCountry,
      phoneNational: '',
      marketingOptIn: false,
      field: 'firstName',
    }
  );
}

const emailFaulty = (email: string) => email.trim().length > 0 && !isEmailAddress(email.trim());

export type FinishOutcome = { error: 'email_invalid'; field: SelfEntryField } | { error: 'self_entry_empty' } | { draft: SelfEntryDraft };

/** Finishing the form: a faulty e-mail or four blank values stop it; else the draft as sent. */
export function finishDraft(draft: SelfEntryDraft, language: string): FinishOutcome {
  if (emailFaulty(draft.email)) return { error: 'email_invalid', field: 'email' };
  const values = [draft.firstName, draft.lastName, draft.email, draft.phoneNational];
  if (values.every((value) => value.trim() === '')) return { error: 'self_entry_empty' };
  return {
    draft: {
      ...draft,
      firstName: capitaliseName(draft.firstName, language),
      lastName: capitaliseName(draft.lastName, language),
      email: draft.email.trim(),
      phoneNational: draft.phoneNational.trim(),
    },
  };
}

/** Moving on from a field: a faulty e-mail keeps the customer there. */
export function nextField(draft: SelfEntryDraft): SelfEntryField | 'email_invalid' | null {
  if (draft.field === 'email' && emailFaulty(draft.email)) return 'email_invalid';
  const index = SELF_ENTRY_FIELDS.indexOf(draft.field);
  return SELF_ENTRY_FIELDS[index + 1] ?? null;
}

import { describe, expect, it } from 'vitest';
import type { SelfEntryDraft } from '../../customer-display/protocol';
import { blankForm, type CustomerForm } from './customer-form.logic.ts';
import { withSelfEntry } from './self-entry-fields.ts';

const typed = (draft: Partial<SelfEntryDraft>): SelfEntryDraft => ({ firstName: '', lastName: '', email: '', phoneCountry: 'FR', phoneNational: '', marketingOptIn: false, field: 'firstName', ...draft });
const form = (patch: Partial<CustomerForm> = {}): CustomerForm => ({ ...blankForm(), ...patch });

describe('what the customer typed on the display', () => {
  it('fills only the fields typed, the phone in international form', () => {
    const before = form({ fields: { ...blankForm().fields, last_name: 'Martin', email: 'zoe@exemple.fr' } });
    const after = withSelfEntry(before, typed({ firstName: ' Zoé ', phoneNational: '06 12 34 56 78' }));
    expect(after.fields).toMatchObject({ first_name: 'Zoé', last_name: 'Martin', email: 'zoe@exemple.fr', phone: '+33 6 12 34 56 78' });
  });

  it.each([
    ['a ticked box is consent', null, true, true],
    ['an unticked box asks nothing of an unknown answer', null, false, null],
    ['an unticked box keeps a stored refusal', false, false, false],
  ])('%s', (_, stored, optIn, expected) => {
    expect(withSelfEntry(form({ email_consent: stored }), typed({ marketingOptIn: optIn })).email_consent).toBe(expected);
  });
});

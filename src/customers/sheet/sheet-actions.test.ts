import { describe, expect, it } from 'vitest';
import { sheetActions } from './sheet-actions.ts';

const owner = { canSell: true, canEdit: true, isOwner: true };
const operator = { canSell: true, canEdit: true, isOwner: false };

describe('the actions of a sheet', () => {
  it.each([
    ['an active record, for an owner', { id: 'c', status: 'active' as const }, owner, { sell: true, edit: true, export: true, anonymize: true }],
    ['an active record, for an operator', { id: 'c' }, operator, { sell: true, edit: true, export: false, anonymize: false }],
    ['an anonymised record, even for an owner', { id: 'c', status: 'anonymized' as const }, owner, { sell: false, edit: false, export: false, anonymize: false }],
    ['an operator without rights', { id: 'c' }, { canSell: false, canEdit: false, isOwner: false }, { sell: false, edit: false, export: false, anonymize: false }],
  ])('%s', (_case, customer, rights, expected) => expect(sheetActions(customer, rights)).toEqual(expected));
});

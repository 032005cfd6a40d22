import { beforeAll, describe, expect, test } from 'vitest';
import { setMoneyContext } from '../money';
import { blankPromoDraft, creationFailureKey, readPromoDraft, typedName, type PromoDraft } from './promo-draft.ts';

const draft = (fields: Partial<PromoDraft> = {}): PromoDraft => ({ ...blankPromoDraft('2026-06-01'), code: 'ETE-2026', value: '10', validUntil: '2026-08-31', ...fields });

beforeAll(() => setMoneyContext({ currency: 'EUR', locale: 'fr', legal_country_code: 'FR' }));

describe('the creation form', () => {
  test('normalises the name key by key, a space typed showing as its hyphen, and drops what trails when read', () => {
    let typed = draft({ code: '' });
    for (const key of 'été 2026 ') typed = typedName(typed, typed.code + key);
    expect(typed.code).toBe('ETE-2026-');
    expect(typedName(draft(), 'été 2026').code).toBe('ETE-2026');
    expect(readPromoDraft(typed)).toMatchObject({ ok: true, body: { code: 'ETE-2026' } });
    expect(readPromoDraft(draft({ code: '-' }))).toEqual({ ok: false, faults: ['code'] });
  });

  test('sends exactly one discount, of the kind chosen, and leaves the optional conditions out when blank', () => {
    expect(readPromoDraft(draft())).toEqual({
      ok: true,
      body: { code: 'ETE-2026', description: null, discount_percent: 10, discount_cents: null, min_cart_cents: null, max_uses: null, valid_from: '2026-06-01', valid_until: '2026-08-31' },
    });
    const amount = readPromoDraft(draft({ kind: 'amount', value: '10,00', minCart: '50', maxUses: '100', description: ' Soldes ' }));
    expect(amount).toMatchObject({ ok: true, body: { discount_percent: null, discount_cents: 1000, min_cart_cents: 5000, max_uses: 100, description: 'Soldes' } });
  });

  test.each([
    ['an empty name', { code: '' }, ['code']],
    ['no discount', { value: '' }, ['value']],
    ['a percent above 100', { value: '100,5' }, ['value']],
    ['a zero amount', { kind: 'amount' as const, value: '0' }, ['value']],
    ['a refused amount', { kind: 'amount' as const, value: '12,345' }, ['value']],
    ['a zero minimum and a fractional use limit', { minCart: '0', maxUses: '1,5' }, ['minCart', 'maxUses']],
    ['an end before the start', { validUntil: '2026-05-31' }, ['validUntil']],
  ])('refuses %s', (_, fields, faults) => expect(readPromoDraft(draft(fields))).toEqual({ ok: false, faults }));

  test.each([
    ['PROMO_CODE_ALREADY_EXISTS: ETE', 'promo.error_duplicate'],
    ['INVALID_PROMO_CODE: discount_percent', 'promo.error_invalid'],
    ['HTTP_500', 'promo.error_create_failed'],
  ])('a failure %s reads %s', (message, key) => expect(creationFailureKey(message)).toBe(key));
});

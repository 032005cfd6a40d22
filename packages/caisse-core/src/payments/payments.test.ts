import { describe, expect, it } from 'vitest';
import { countTotal, denominationLabel, isBanknote, quickCashSuggestions } from './cash.ts';
import { checkPaymentCorrection, correctionLanding, diffPaymentCorrection, isRefundSettlementCorrection, CORRECTION_KIND_TRAITS, type CorrectionKind } from './corrections.ts';
import { paymentMethodLabel, DOCUMENT_LANGUAGES } from './labels.ts';
import { methodsWhere, zOrderOf, PAYMENT_METHODS, ONLINE_Z_ORDER } from './methods.ts';
import { checkPaymentScheme, isValidPaymentFilter, schemeDisplayName, type PaymentScheme } from './schemes.ts';
import { addableSchemes, hideTender, hiddenBuiltIns, moveTender, showTender, tenderSaveErrorKey } from './tenderSettings.ts';
import { BUILT_IN_TENDERS, checkTenderList, offeredTenders, type OfferedTender } from './tenders.ts';

describe('payment methods', () => {
  it('lists the fourteen methods with their traits', () => {
    expect(PAYMENT_METHODS).toHaveLength(14);
    expect(methodsWhere('overTender', ['change', 'forfeit'])).toEqual(['cash', 'meal_voucher', 'holiday_voucher', 'voucher']);
    expect(methodsWhere('correctable', [false])).toEqual(['card_stripe', 'credit_note', 'cash_rounding', 'gift_card', 'trade_in']);
    expect(methodsWhere('postedBy', ['system'])).toEqual(['cash_rounding', 'trade_in']);
    expect(methodsWhere('cashLimit', [true])).toEqual(['cash']);
    expect(methodsWhere('signed', [true])).toEqual(['cash_rounding']);
  });

  it('orders closures by zOrder with online last', () => {
    const order = [...PAYMENT_METHODS, 'online'].sort((a, b) => zOrderOf(a) - zOrderOf(b));
    expect(order).toEqual([
      'cash', 'card', 'card_stripe', 'app_payment', 'check', 'transfer', 'meal_voucher', 'holiday_voucher', 'credit_note',
      'cash_rounding', 'local_currency', 'voucher', 'gift_card', 'trade_in', 'online',
    ]);
    expect(ONLINE_Z_ORDER).toBe(14);
  });

  it('labels every method in the eight languages', () => {
    for (const method of [...PAYMENT_METHODS, 'online']) {
      for (const language of DOCUMENT_LANGUAGES) expect(paymentMethodLabel(method, language)).not.toBe('');
    }
    expect(paymentMethodLabel('card_stripe', 'fr')).toBe('Carte bancaire (TPE)');
    expect(paymentMethodLabel('card_stripe', 'fr', 'short')).toBe('Carte (TPE)');
    expect(paymentMethodLabel('voucher', 'fr-BE', 'short')).toBe("Bon d'achat");
    expect(paymentMethodLabel('online', 'xx', 'short')).toBe('En ligne');
    expect(paymentMethodLabel('bitcoin', 'fr')).toBe('bitcoin');
  });
});

describe('payment schemes', () => {
  const retired: PaymentScheme = { slug: 'old', kind: 'voucher', displayName: 'Old', country: 'FR', retired: true };
  const lookup = (slug: string) => (slug === 'old' ? retired : null);
  it.each([
    ['cash', null, {}, null],
    ['cash', 'eusko', {}, 'PAYMENT_SCHEME_NOT_ALLOWED'],
    ['local_currency', null, {}, 'PAYMENT_SCHEME_REQUIRED'],
    ['local_currency', '', {}, 'PAYMENT_SCHEME_REQUIRED'],
    ['local_currency', 'nope', {}, 'PAYMENT_SCHEME_UNKNOWN'],
    ['local_currency', 'twint', {}, 'PAYMENT_SCHEME_KIND_MISMATCH'],
    ['local_currency', 'eusko', {}, null],
    ['voucher', 'old', { lookup }, 'PAYMENT_SCHEME_RETIRED'],
    ['voucher', 'old', { lookup, allowRetired: true }, null],
  ] as const)('%s with %j: %s', (method, slug, options, expected) => {
    expect(checkPaymentScheme(method, slug, options)).toBe(expected);
  });

  it('names schemes and checks report filters', () => {
    expect(schemeDisplayName('app_payment', 'wero')).toBe('Wero');
    expect(schemeDisplayName('voucher', 'wero')).toBeNull();
    expect(isValidPaymentFilter('cash')).toBe(true);
    expect(isValidPaymentFilter('voucher:kadeos')).toBe(true);
    expect(isValidPaymentFilter('voucher:twint')).toBe(false);
    expect(isValidPaymentFilter('cash:eusko')).toBe(false);
    expect(isValidPaymentFilter('bitcoin')).toBe(false);
  });
});

describe('tender lists', () => {
  const cash: OfferedTender = { method: 'cash', payment_scheme: null };
  const eusko: OfferedTender = { method: 'local_currency', payment_scheme: 'eusko' };
  const twint: OfferedTender = { method: 'app_payment', payment_scheme: 'twint' };
  const kadeos: OfferedTender = { method: 'voucher', payment_scheme: 'kadeos' };
  const many = (count: number): OfferedTender[] => [cash, ...Array.from({ length: count - 1 }, (_, i) => ({ method: 'voucher', payment_scheme: `s${i}` }))];

  it.each([
    ['the built-in list', BUILT_IN_TENDERS, null],
    ['an empty list', [], 'PAYMENT_TENDERS_EMPTY'],
    ['25 tenders', many(25), 'PAYMENT_TENDERS_TOO_MANY'],
    ['a repeated tender', [cash, eusko, eusko], 'PAYMENT_TENDER_DUPLICATE'],
    ['schemes only', [eusko], 'PAYMENT_TENDER_BUILT_IN_REQUIRED'],
    ['a scheme on cash', [{ method: 'cash', payment_scheme: 'eusko' }], 'PAYMENT_SCHEME_NOT_ALLOWED'],
    ['a system method', [cash, { method: 'trade_in', payment_scheme: null }], 'INVALID_PAYMENT_TENDERS'],
  ] as const)('checks %s', (_, list, expected) => {
    expect(checkTenderList(list)).toBe(expected);
  });

  it('maps the shop list to till tenders', () => {
    const list = [cash, { method: 'card_stripe', payment_scheme: null }, eusko, twint, { method: 'voucher', payment_scheme: null }, { method: 'cash_rounding', payment_scheme: null }];
    const offered = offeredTenders(list, { schemesAllowed: true, training: false });
    expect(offered.tenders.map((t) => t.key)).toEqual(['cash:', 'card_stripe:', 'local_currency:eusko', 'app_payment:twint']);
    expect(offered.tenders[1]?.tender).toBe('terminal');
    expect(offered.tenders.map((t) => t.shortcut)).toEqual([1, 2, 3, 4]);
    expect(offeredTenders(many(12), { schemesAllowed: true, training: false }).tenders.map((t) => t.shortcut).slice(8)).toEqual([9, null, null, null]);
    const barred = offeredTenders([...list, kadeos], { schemesAllowed: false, training: true });
    expect(barred.tenders.map((t) => t.key)).toEqual(['cash:', 'app_payment:twint']);
    expect([...(barred.enabledKeys ?? [])]).toEqual(['cash:', 'app_payment:twint']);
  });

  it('offers the built-in list while loading', () => {
    expect(offeredTenders(null, { schemesAllowed: true, training: false }).enabledKeys).toBeNull();
    expect(offeredTenders(null, { schemesAllowed: false, training: false }).enabledKeys?.size).toBe(0);
    expect(offeredTenders(null, { schemesAllowed: true, training: true }).tenders.map((t) => t.tender)).not.toContain('terminal');
  });

  it('edits the list on the settings page', () => {
    expect(hiddenBuiltIns([cash]).map((t) => t.method)).toEqual(['card', 'card_stripe', 'check', 'meal_voucher', 'holiday_voucher', 'transfer', 'credit_note', 'gift_card']);
    expect(showTender([cash], cash)).toEqual([cash]);
    expect(showTender(many(24), { method: 'card', payment_scheme: null })).toHaveLength(24);
    expect(showTender([cash], eusko)).toEqual([cash, eusko]);
    expect(hideTender([cash, eusko], cash)).toEqual({ ok: false, reason: 'last_built_in' });
    expect(hideTender([cash, eusko], eusko)).toEqual({ ok: true, list: [cash] });
    expect(moveTender([cash, eusko, twint], 2, -1)).toEqual([cash, twint, eusko]);
    expect(moveTender([cash, eusko], 0, -1)).toEqual([cash, eusko]);
    expect(addableSchemes([cash, eusko], 'CH').map((s) => s.slug)).toEqual([
      'wir', 'gonette', 'sol_violette', 'moneko', 'doume', 'cairn', 'florain', 'zinne',
      'reka', 'kadeos', 'upcadhoc', 'pluxee_cadeaux', 'eco_cheque_be',
      'twint', 'bancontact_pay', 'wero', 'blik',
    ]);
    expect(tenderSaveErrorKey('PAYMENT_SCHEME_UNKNOWN: x')).toBe('payment_tenders.error_invalid');
    expect(tenderSaveErrorKey('OWNER_ROLE_REQUIRED')).toBe('payment_tenders.error_owner');
    expect(tenderSaveErrorKey('boom')).toBe('payment_tenders.error');
  });
});

describe('payment corrections', () => {
  const card20 = { id: 'a', method: 'card', amount_cents: 2000 };
  const cash5 = { id: 'b', method: 'cash', amount_cents: 500 };
  it.each([
    ['a changed total', [card20], [{ method: 'card', amount_cents: 1900 }], 'PAYMENT_CORRECTION_TOTAL_CHANGED'],
    ['a reorder', [card20, cash5], [{ method: 'cash', amount_cents: 500 }, { method: 'card', amount_cents: 2000 }], 'PAYMENT_CORRECTION_UNCHANGED'],
    ['cash tendered with change', [{ ...cash5, received_cents: 1000 }], [{ method: 'check', amount_cents: 500 }], 'PAYMENT_CORRECTION_METHOD_LOCKED'],
    ['a terminal payment', [{ id: 't', method: 'card_stripe', amount_cents: 500 }], [{ method: 'card', amount_cents: 500 }], 'PAYMENT_CORRECTION_METHOD_LOCKED'],
    ['inserting a gift card', [cash5], [{ method: 'gift_card', amount_cents: 500 }], 'PAYMENT_CORRECTION_METHOD_LOCKED'],
    ['a card split into card and cash', [card20], [{ method: 'card', amount_cents: 1000 }, { method: 'cash', amount_cents: 1000 }], null],
  ] as const)('%s', (_, oldLines, newLines, expected) => {
    expect(checkPaymentCorrection(oldLines, newLines)).toBe(expected);
  });

  it('reverses and inserts only what differs', () => {
    const old = [card20, cash5, { id: 'c', method: 'cash', amount_cents: 500 }, { id: 'd', method: 'voucher', payment_scheme: 'kadeos', amount_cents: 100 }];
    const next = [{ method: 'cash', amount_cents: 500 }, { method: 'card', amount_cents: 1000 }, { method: 'check', amount_cents: 1000 }, { method: 'voucher', payment_scheme: 'upcadhoc', amount_cents: 100 }, { method: 'cash', amount_cents: 500 }];
    expect(diffPaymentCorrection(old, next)).toEqual({
      reverse: ['a', 'd'],
      insert: [{ method: 'card', amount_cents: 1000 }, { method: 'check', amount_cents: 1000 }, { method: 'voucher', amount_cents: 100, payment_scheme: 'upcadhoc' }],
    });
  });

  it('knows where corrections land and which touch refund settlements', () => {
    expect(correctionLanding({ open: true, daySealed: false })).toBe('in_place');
    expect(correctionLanding({ open: true, daySealed: true })).toBe('regularise_drawer');
    expect(correctionLanding({ open: false, daySealed: false })).toBe('regularise_neutral');
    expect((Object.keys(CORRECTION_KIND_TRAITS) as CorrectionKind[]).filter(isRefundSettlementCorrection)).toEqual([
      'refund_settlement', 'refund_payment_breakdown', 'settlement_regularisation',
    ]);
  });
});

describe('cash', () => {
  it.each([
    ['EUR', 1234, [1500, 2000, 5000]],
    ['EUR', 700, [1000, 2000, 5000]],
    ['EUR', 45700, [46000]],
    ['EUR', 48000, []],
    ['EUR', 0, []],
    ['EUR', -100, []],
    ['CHF', 1234, [2000, 5000, 10000]],
    ['CHF', 15005, [16000, 20000]],
    ['XOF', 375000, [400000, 500000]],
    ['USD', 1, [100, 500, 1000]],
  ] as const)('suggests for %s %d: %j', (currency, amount, expected) => {
    expect(quickCashSuggestions(amount, currency)).toEqual(expected);
  });

  it('counts the drawer', () => {
    expect(countTotal({ 5000: 2, 200: 3, 1: 4, 2: -1, 5: Number.NaN, 10: null, 7: 3 }, 'EUR')).toBe(10604);
    expect(countTotal({ 1000000: 1, 500: 2 }, 'XOF')).toBe(1001000);
  });

  it('labels denominations', () => {
    expect(denominationLabel(50, 'EUR')).toBe('50 ct');
    expect(denominationLabel(25, 'USD')).toBe('25 ¢');
    expect(denominationLabel(20000, 'EUR')).toBe('200 €');
    expect(denominationLabel(1000000, 'XOF')).toBe('10\u202f000 F CFA');
    expect(denominationLabel(500, 'XOF')).toBe('5 F CFA');
    expect(isBanknote(500, 'EUR')).toBe(true);
    expect(isBanknote(200, 'EUR')).toBe(false);
  });
});

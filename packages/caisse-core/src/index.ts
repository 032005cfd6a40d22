// The money, tax, payment and pricing rules shared by the till and the service.

export * from './money/rounding.ts';
export * from './money/currencies.ts';
export * from './money/parse.ts';
export * from './money/format.ts';
export * from './money/displayLocale.ts';

export * from './vat/vocabulary.ts';
export * from './vat/rateKey.ts';
export * from './vat/split.ts';
export * from './vat/treatments.ts';
export * from './vat/vatNumber.ts';

export * from './countries/sets.ts';
export * from './countries/profile.ts';
export * from './countries/validators.ts';
export * from './countries/lookup.ts';
export * from './countries/documentMentions.ts';

export * from './pricing/allocate.ts';
export * from './pricing/reduction.ts';
export * from './pricing/priceSale.ts';
export * from './pricing/discountPolicy.ts';
export * from './pricing/shares.ts';
export * from './pricing/pack.ts';
export * from './pricing/ticketPricing.ts';

export * from './payments/methods.ts';
export * from './payments/labels.ts';
export * from './payments/schemes.ts';
export * from './payments/tenders.ts';
export * from './payments/tenderSettings.ts';
export * from './payments/corrections.ts';
export * from './payments/cash.ts';

export * from './schemas/fields.ts';
export * from './schemas/paymentTenders.ts';

export * from './realtime/changeKinds.ts';

export * from './catalogue/productRecord.ts';
export * from './calendar/businessDay.ts';
export * from './cash/session.ts';

export * from './money.ts';
export * from './shop-time-zone.ts';
export { replaceForPrint, NARROW_NBSP } from '@tarvo/caisse-core';
export * from './money-field.ts';
export { MoneyField } from './MoneyField';

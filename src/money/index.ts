export * from './money.ts';
export { replaceForPrint, NARROW_NBSP } from '@tarvo/caisse-core';

import { expect, test } from 'vitest';
import { ServiceAnswerError, UnreachableError } from '../../services/remote-call.ts';
import { saleRefusalOf } from './sale-errors.ts';

const answer = (status: number, message: string) => new ServiceAnswerError(status, message, { message });

test.each([
  ['no answer at all', new UnreachableError(new TypeError('fetch failed')), { key: 'caisse.sale_outcome_unknown', outcomeUnknown: true }],
  ['the service failing', answer(500, 'INTERNAL_ERROR'), { key: 'caisse.sale_outcome_unknown', outcomeUnknown: true }],
  ['a drawer closed meanwhile', answer(409, 'NO_OPEN_SESSION'), { key: 'caisse.error_no_session', outcomeUnknown: false }],
  ['a shelf short, with detail', answer(409, 'INSUFFICIENT_STOCK: tube'), { key: 'caisse.error_insufficient_stock', outcomeUnknown: false }],
  ['a shop not live', answer(403, 'SHOP_NOT_LIVE'), { key: 'caisse.error_shop_not_live', outcomeUnknown: false }],
  ['stale prices naming their articles', answer(409, 'PRICE_RULE_STALE: {"lines":[{"product_name":"Tube"},{"product_name":"Pneu"}]}'),
    { key: 'caisse.error_price_rule_stale', values: { articles: 'Tube, Pneu' }, reprice: true, outcomeUnknown: false }],
  ['stale prices without names', answer(409, 'PRICE_RULE_STALE'), { key: 'caisse.error_price_rule_stale_unnamed', reprice: true }],
  ['an unknown refusal', answer(422, 'SOMETHING_ELSE'), { key: 'caisse.error_generic', outcomeUnknown: false, reprice: false }],
])('%s', (_case, error, expected) => {
  expect(saleRefusalOf(error)).toMatchObject(expected);
});

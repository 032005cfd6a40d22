import { expect, test } from 'vitest';
import { ServiceAnswerError } from '../../services/remote-call.ts';
import { translations } from '../../i18n';
import { saleRefusalOf } from '../payment/sale-errors.ts';

const answer = (status: number, message: string) => new ServiceAnswerError(status, message, { message });

test.for([
  ['a seller the register cannot take', 'TRADE_IN_SELLER_INCOMPLETE: id_document_number', { key: 'caisse.trade_in.engine_code_seller_incomplete' }],
  ['no seller at all', 'TRADE_IN_SELLER_REQUIRED', { key: 'caisse.trade_in.engine_code_seller_incomplete' }],
  ['an invalid article before an invalid object', 'INVALID_TRADE_IN_ARTICLE: p-1', { key: 'caisse.trade_in.engine_code_article_invalid' }],
  ['an object owned by another customer', 'TRADE_IN_ITEM_NOT_OWNED_BY_SELLER: {"reason":"other_customer"}', { key: 'caisse.trade_in.engine_code_not_owned_other_customer' }],
  ['an ownership reason the till does not know', 'TRADE_IN_ITEM_NOT_OWNED_BY_SELLER: {"reason":"lent"}', { key: 'caisse.trade_in.engine_code_not_owned' }],
  ['an object in repair, with its work order', 'TRADE_IN_ITEM_REPAIR_OPEN: {"work_order_number":"OR-0042"}', { key: 'caisse.trade_in.engine_code_repair_open', values: { number: 'OR-0042' } }],
  ['an object in repair, unnumbered', 'TRADE_IN_ITEM_REPAIR_OPEN', { key: 'caisse.trade_in.engine_code_repair_open_plain' }],
  ['a trade-in payment the till typed', 'PAYMENT_METHOD_SERVER_ONLY: trade_in', { key: 'caisse.trade_in.engine_code_server_only' }],
  ['a unit refusal first', 'SALE_UNIT_NOT_AVAILABLE after TRADE_IN_BUSY', { key: 'caisse.unit_refused_taken' }],
  ['a trade-in before a scheme', 'TRADE_IN_BUSY on PAYMENT_SCHEME_RETIRED', { key: 'caisse.trade_in.engine_code_busy' }],
] as const)('%s', ([, message, expected]) => {
  expect(saleRefusalOf(answer(422, message))).toMatchObject({ ...expected, outcomeUnknown: false });
});

test('a precheck refusal about one object reads with its number and its reason', () => {
  expect(translations.i18n.t('caisse.trade_in.blocker_on_object', { ordinal: '2', reasonKey: 'caisse.trade_in.engine_duplicate_any' })).toBe('Objet 2 : Un objet est repris deux fois sur ce ticket.');
});

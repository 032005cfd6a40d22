// The refund takes its place among the sale drawer's after-sale actions.
import { SALE_ACTIONS } from '../drawer/drawer-slots.ts';
import { RefundAction } from './RefundAction';

if (!SALE_ACTIONS.includes(RefundAction)) SALE_ACTIONS.unshift(RefundAction);

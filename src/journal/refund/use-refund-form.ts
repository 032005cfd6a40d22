/** The journal refund form at work: its state, the send of the refund, and what a recorded refund changes. */
import { useQueryClient } from '@tanstack/react-query';
import { useEffect, useReducer, useRef } from 'react';
import { activeCurrency, formatMoney } from '../../money';
import { holdRefundForm, openingRefundForm, releaseRefundForm } from './refund-key-memory.ts';
import { refundFailureOf } from './refund-errors.ts';
import { prepareSubmission, refundFormReducer, type RefundFormAction, type RefundFormContext } from './refund-form-state.ts';
import { postJournalRefund, useRefundInvalidation, type RefundableLines, type SaleRefundCapacities } from './refund.api.ts';

export function useRefundForm(saleEntryId: string, refundable: RefundableLines, capacities: SaleRefundCapacities, reloadLines: () => Promise<unknown>) {
  const context: RefundFormContext = { saleEntryId, currency: activeCurrency(), refundable, capacities };
  const reducer = refundFormReducer(context);
  const [state, dispatch] = useReducer(reducer, saleEntryId, openingRefundForm);
  const invalidate = useRefundInvalidation();
  const client = useQueryClient();
  const sending = useRef(false);
  useEffect(() => holdRefundForm(saleEntryId, state), [state]);

  const submit = async () => {
    // A second press while the first is out changes nothing.
    if (sending.current || state.phase === 'sending' || state.phase === 'done') return;
    const submission = prepareSubmission(state, context, formatMoney, () => crypto.randomUUID());
    if (!submission.ok) {
      dispatch({ type: 'refused', error: submission.error });
      return;
    }
    sending.current = true;
    const out: RefundFormAction = { type: 'sending', keys: submission.keys, scope: submission.scope };
    const sent = reducer(state, out);
    // Held at once, and again with the answer: the drawer may close before either, and opens again on them.
    holdRefundForm(saleEntryId, sent);
    dispatch(out);
    const settle = (answer: RefundFormAction) => {
      holdRefundForm(saleEntryId, reducer(sent, answer));
      dispatch(answer);
    };
    try {
      const reply = await postJournalRefund(saleEntryId, submission.body);
      settle({ type: 'succeeded', reply });
      void invalidate();
    } catch (error) {
      const failure = refundFailureOf(error, submission.body.mode);
      settle({ type: 'failed', status: failure.status, code: failure.code, error: { key: failure.key } });
      if (failure.reload) void Promise.all([reloadLines(), client.invalidateQueries({ queryKey: ['sale-detail'] })]);
    } finally {
      sending.current = false;
    }
  };

  /** With an outcome unknown, the form closes only once the lines are read again and show what went through. */
  const reloadThenClose = async (close: () => void) => {
    await Promise.all([reloadLines(), client.invalidateQueries({ queryKey: ['sale-detail'] }), client.invalidateQueries({ queryKey: ['journal'] })]);
    releaseRefundForm(saleEntryId);
    close();
  };

  return { state, dispatch, context, submit, reloadThenClose };
}

export type RefundFormHandle = ReturnType<typeof useRefundForm>;

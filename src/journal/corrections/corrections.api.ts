import type { PaymentCorrectionRequest, PaymentRegularisationRequest, RefundCorrectionRequest, RefundRegularisationRequest } from '@tarvo/caisse-core';
import type { QueryClient } from '@tanstack/react-query';
import { callService } from '../../services/remote-call.ts';

const pathPart = (value: string) => encodeURIComponent(value);

export interface CorrectedPayments {
  journal_entry_id: string;
}

export const correctSalePayments = (saleId: string, body: PaymentCorrectionRequest) =>
  callService<CorrectedPayments>(`/sales/${pathPart(saleId)}/payments`, { body });

export const regulariseSalePayments = (saleId: string, body: PaymentRegularisationRequest) =>
  callService<CorrectedPayments>(`/sale/${pathPart(saleId)}/payment-regularisations`, { body });

export const correctRefundLegs = (refundEntryId: string, body: RefundCorrectionRequest) =>
  callService<CorrectedPayments>(`/sale/refund/${pathPart(refundEntryId)}/payments`, { body });

export const regulariseRefundLegs = (refundEntryId: string, body: RefundRegularisationRequest) =>
  callService<CorrectedPayments>(`/sale/refund/${pathPart(refundEntryId)}/payment-regularisations`, { body });

/** A correction changes the sale, its journal (entries, closings' previews) and the drawer it moved. */
export function refreshAfterCorrection(client: QueryClient): Promise<unknown> {
  return Promise.all([
    client.invalidateQueries({ queryKey: ['sale-detail'] }),
    client.invalidateQueries({ queryKey: ['journal'] }),
    client.invalidateQueries({ queryKey: ['session'] }),
  ]);
}

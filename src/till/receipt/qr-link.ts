/** The sale receipt's public link for its QR code, waited for while the receipt is being made. */
import { createFlowState, useFlow } from '../../printing/flows/flow-state.ts';
import { untilReady, type WaitOptions } from '../../printing/flows/not-ready.ts';
import type { PrintStep } from '../../printing/flows/receipt-print.ts';
import { saleReceiptLink } from './receipt-delivery.api.ts';

export interface QrLinkState {
  step: PrintStep;
  url: string | null;
}

export function createQrLink(saleId: string, fetchLink = saleReceiptLink, wait: Omit<WaitOptions, 'alive'> = {}) {
  const state = createFlowState<QrLinkState>({ step: 'idle', url: null });
  async function run(): Promise<void> {
    if (state.get().step === 'working') return;
    state.set({ step: 'working' });
    try {
      state.set({ step: 'done', url: await untilReady(() => fetchLink(saleId), { ...wait, alive: state.alive }) });
    } catch {
      state.set({ step: 'failed' });
    }
  }
  return { state, run };
}

export function useQrLink(saleId: string) {
  const flow = useFlow(() => createQrLink(saleId));
  return { ...flow.current, run: flow.run };
}

/** The gift receipt of a sale: printed from the service's rows, or saved as its PDF. */
import type { PrintRow } from '@tarvo/caisse-core';
import { canPrintDirectly, PrinterError, printProblemKind, printRows, type PrintProblemKind } from '../dispatch.ts';
import { printerSettings, usePrinterSettings, type PrinterSettings } from '../printer-settings.ts';
import { createFlowState, useFlow } from './flow-state.ts';
import { NotReadyError, untilReady, type WaitOptions } from './not-ready.ts';
import { giftReceiptPdf, giftReceiptRows } from './print-calls.ts';
import type { PrintStep } from './receipt-print.ts';
import { saveDocument } from '../../documents/document.service.ts';

export type GiftReceiptFailure = PrintProblemKind | 'not_ready' | 'nothing_to_give' | 'not_saved' | 'failed';

export function giftReceiptFailure(error: unknown): GiftReceiptFailure {
  if (error instanceof PrinterError) return printProblemKind(error.code);
  if (error instanceof NotReadyError) return 'not_ready';
  const message = error instanceof Error ? error.message : '';
  if (message.startsWith('GIFT_RECEIPT_NOTHING_TO_GIVE')) return 'nothing_to_give';
  if (message === 'GIFT_RECEIPT_NOT_SAVED') return 'not_saved';
  return 'failed';
}

export interface GiftReceiptState {
  step: PrintStep;
  failure: GiftReceiptFailure | null;
}

export interface GiftReceiptParts {
  settings: () => PrinterSettings;
  direct: (settings: PrinterSettings) => boolean;
  rows: (saleId: string, columns: number) => Promise<PrintRow[]>;
  print: (rows: readonly PrintRow[], settings: PrinterSettings) => Promise<void>;
  pdf: (saleId: string) => Promise<Blob>;
  /** Rejects with the download's own error when nothing was saved. */
  save: (file: Blob, name: string) => Promise<unknown>;
  wait?: Omit<WaitOptions, 'alive'>;
}

export const giftReceiptParts: GiftReceiptParts = {
  settings: printerSettings.get,
  direct: (settings) => canPrintDirectly(settings),
  rows: giftReceiptRows,
  print: (rows, settings) => printRows(rows, settings),
  pdf: giftReceiptPdf,
  save: saveDocument,
};

export function createGiftReceiptAction(saleId: string, receiptNumber: string, parts: GiftReceiptParts = giftReceiptParts) {
  const state = createFlowState<GiftReceiptState>({ step: 'idle', failure: null });
  let running = false;
  const waitOptions = () => ({ ...parts.wait, alive: state.alive });

  async function run(): Promise<void> {
    if (running) return;
    running = true;
    state.set({ step: 'working', failure: null });
    try {
      const settings = parts.settings();
      if (parts.direct(settings)) {
        await parts.print(await untilReady(() => parts.rows(saleId, settings.columns), waitOptions()), settings);
      } else {
        const file = await untilReady(() => parts.pdf(saleId), waitOptions());
        const saved = await parts.save(file, `${receiptNumber}-cadeau.pdf`).catch((error: unknown) => {
          throw error instanceof Error ? error : new Error('GIFT_RECEIPT_NOT_SAVED');
        });
        if (!saved) throw new Error('GIFT_RECEIPT_NOT_SAVED');
      }
      state.set({ step: 'done' });
    } catch (error) {
      state.set({ step: 'failed', failure: giftReceiptFailure(error) });
    } finally {
      running = false;
    }
  }
  return { state, run };
}

/** The gift receipt button's texts: spinner while working, the outcome once done or failed. */
export function giftReceiptStatus(state: GiftReceiptState, direct: boolean): { textKey: string | null; retry: boolean } {
  if (state.step === 'done') return { textKey: direct ? 'gift_receipt.sent' : 'gift_receipt.ready', retry: false };
  if (state.step === 'failed' && state.failure)
    return { textKey: `gift_receipt.failure_${state.failure}`, retry: state.failure !== 'nothing_to_give' };
  return { textKey: null, retry: false };
}

export function useGiftReceiptAction(saleId: string, receiptNumber: string) {
  const flow = useFlow(() => createGiftReceiptAction(saleId, receiptNumber));
  const [settings] = usePrinterSettings();
  const direct = canPrintDirectly(settings);
  return { ...flow.current, direct, status: giftReceiptStatus(flow.current, direct), run: flow.run, buttonKey: 'gift_receipt.button' };
}

/**
 * Printing the receipts of one sale (an exchange passes its sale and its refund): straight to
 * the printer when the till can, else as the service's PDF files. A retry goes on from the
 * first document not yet done, and reprints from the rows it already fetched.
 */
import type { PrintRow } from '@tarvo/caisse-core';
import { saveDocument } from '../../documents/document.service.ts';
import { canPrintDirectly, PrinterError, printProblemKind, printRows, type PrinterErrorCode } from '../dispatch.ts';
import { printerSettings, usePrinterSettings, type PrinterSettings } from '../printer-settings.ts';
import { createFlowState, useFlow } from './flow-state.ts';
import { untilReady, type WaitOptions } from './not-ready.ts';
import { fetchPrintRows, receiptRowsPath, refundReceiptPdf, saleReceiptPdf, type ReceiptDocumentKind } from './print-calls.ts';

export interface ReceiptDocument {
  kind: ReceiptDocumentKind;
  id: string;
  receiptNumber: string;
}

export type PrintStep = 'idle' | 'working' | 'done' | 'failed';

export interface ReceiptPrintState {
  step: PrintStep;
  failure: unknown;
}

/** The outside world of the flow; tests hand in their own parts. */
export interface ReceiptPrintParts {
  settings: () => PrinterSettings;
  direct: (settings: PrinterSettings) => boolean;
  rows: (document: ReceiptDocument, columns: number) => Promise<PrintRow[]>;
  print: (rows: readonly PrintRow[], settings: PrinterSettings) => Promise<void>;
  pdf: (document: ReceiptDocument) => Promise<Blob>;
  /** True when the file reached the user. */
  save: (file: Blob, name: string) => Promise<boolean>;
  wait?: Omit<WaitOptions, 'alive'>;
}

/** Whether the document service delivered the file; a failed write counts as not saved. */
export const savedDocument = (file: Blob, name: string) => saveDocument(file, name).then(() => true, () => false);

export const receiptPrintParts: ReceiptPrintParts = {
  settings: printerSettings.get,
  direct: (settings) => canPrintDirectly(settings),
  rows: (document, columns) => fetchPrintRows(receiptRowsPath(document.kind, document.id), columns),
  print: (rows, settings) => printRows(rows, settings),
  pdf: (document) => (document.kind === 'sale' ? saleReceiptPdf(document.receiptNumber) : refundReceiptPdf(document.id)),
  save: savedDocument,
};

export function createReceiptPrintAction(parts: ReceiptPrintParts = receiptPrintParts) {
  const state = createFlowState<ReceiptPrintState>({ step: 'idle', failure: null });
  const cachedRows = new Map<string, PrintRow[]>();
  const done = new Set<string>();
  let running = false;
  const keyOf = (document: ReceiptDocument) => `${document.kind}:${document.id}`;

  async function deliver(document: ReceiptDocument, settings: PrinterSettings, direct: boolean): Promise<void> {
    const key = keyOf(document);
    if (direct) {
      const rows = cachedRows.get(key) ?? (await parts.rows(document, settings.columns));
      cachedRows.set(key, rows);
      await parts.print(rows, settings);
      cachedRows.delete(key);
    } else if (!(await parts.save(await parts.pdf(document), `${document.receiptNumber}.pdf`))) {
      throw new Error('RECEIPT_NOT_SAVED');
    }
    done.add(key);
  }

  async function run(documents: readonly ReceiptDocument[]): Promise<void> {
    if (running) return;
    running = true;
    state.set({ step: 'working', failure: null });
    try {
      const settings = parts.settings();
      const direct = parts.direct(settings);
      await untilReady(async () => {
        for (const document of documents) {
          if (!done.has(keyOf(document))) await deliver(document, settings, direct);
        }
      }, { ...parts.wait, alive: state.alive });
      done.clear();
      state.set({ step: 'done' });
    } catch (failure) {
      state.set({ step: 'failed', failure });
    } finally {
      running = false;
    }
  }

  return { state, run };
}

export const printerCodeOf = (failure: unknown): PrinterErrorCode | null => (failure instanceof PrinterError ? failure.code : null);

export interface StatusLine {
  textKey: string;
  /** The button that runs the action again, when there is one. */
  buttonKey?: string;
}

/** What the receipt panel shows while its mode is print. */
export function receiptPrintStatus(state: ReceiptPrintState, direct: boolean): StatusLine {
  if (state.step === 'done') return { textKey: direct ? 'receipt_delivery.print_sent' : 'receipt_delivery.print_done' };
  if (state.step === 'failed') {
    const code = printerCodeOf(state.failure);
    return code
      ? { textKey: `receipt_delivery.printer_${printProblemKind(code)}`, buttonKey: 'receipt_delivery.reprint' }
      : { textKey: 'receipt_delivery.not_ready', buttonKey: 'receipt_delivery.retry' };
  }
  return { textKey: direct ? 'receipt_delivery.printing' : 'receipt_delivery.preparing' };
}

/** The receipt print action of one receipt panel. */
export function useReceiptPrintAction() {
  const flow = useFlow(() => createReceiptPrintAction());
  const [settings] = usePrinterSettings();
  const direct = canPrintDirectly(settings);
  return {
    step: flow.current.step,
    direct,
    printerCode: flow.current.step === 'failed' ? printerCodeOf(flow.current.failure) : null,
    status: receiptPrintStatus(flow.current, direct),
    run: flow.run,
  };
}

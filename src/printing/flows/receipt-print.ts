/**
 * Printing the receipts of one sale (an exchange passes its sale and its refund): straight to
 * the printer when the till can, else as the service's PDF files, opened for the cashier to
 * print; a file the desktop could not open is told with the download notice. A retry goes on
 * from the first document not yet done, and reprints from the rows it already fetched.
 */
import type { PrintRow } from '@tarvo/caisse-core';
import { deliverDocument, saveDocument, type SavedDocument } from '../../documents/document.service.ts';
import { announceDownload, downloadNoticeKey } from '../../documents/use-download-notice.ts';
import { translations } from '../../i18n';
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
  /** The PDF files of the series, as saved. */
  saved: readonly SavedDocument[];
}

/** The PDF could not be written (a full or read-only disk): no wait for the service helps. */
export class ReceiptNotSavedError extends Error {
  constructor(cause: unknown) {
    super('RECEIPT_NOT_SAVED', { cause });
    this.name = 'ReceiptNotSavedError';
  }
}

/** The outside world of the flow; tests hand in their own parts. */
export interface ReceiptPrintParts {
  settings: () => PrinterSettings;
  direct: (settings: PrinterSettings) => boolean;
  rows: (document: ReceiptDocument, columns: number) => Promise<PrintRow[]>;
  print: (rows: readonly PrintRow[], settings: PrinterSettings) => Promise<void>;
  pdf: (document: ReceiptDocument) => Promise<Blob>;
  /** Saves the file and opens it when the desktop can; throws when it cannot be written. */
  save: (file: Blob, name: string) => Promise<SavedDocument>;
  /** Tells the cashier where a file went that was saved but not opened. */
  announce: (saved: SavedDocument) => void;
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
  save: deliverDocument,
  announce: (saved) => announceDownload(translations.i18n.t, saved),
};

export function createReceiptPrintAction(parts: ReceiptPrintParts = receiptPrintParts) {
  const state = createFlowState<ReceiptPrintState>({ step: 'idle', failure: null, saved: [] });
  const cachedRows = new Map<string, PrintRow[]>();
  const done = new Set<string>();
  let saved: SavedDocument[] = [];
  let running = false;
  const keyOf = (document: ReceiptDocument) => `${document.kind}:${document.id}`;

  async function deliver(document: ReceiptDocument, settings: PrinterSettings, direct: boolean): Promise<void> {
    const key = keyOf(document);
    if (direct) {
      const rows = cachedRows.get(key) ?? (await parts.rows(document, settings.columns));
      cachedRows.set(key, rows);
      await parts.print(rows, settings);
      cachedRows.delete(key);
    } else {
      const file = await parts.pdf(document);
      const outcome = await parts.save(file, `${document.receiptNumber}.pdf`).catch((error: unknown) => {
        throw new ReceiptNotSavedError(error);
      });
      saved = [...saved, outcome];
      if (outcome.outcome !== 'opened') parts.announce(outcome);
    }
    done.add(key);
  }

  async function run(documents: readonly ReceiptDocument[]): Promise<void> {
    if (running) return;
    running = true;
    state.set({ step: 'working', failure: null, saved });
    try {
      const settings = parts.settings();
      const direct = parts.direct(settings);
      await untilReady(async () => {
        for (const document of documents) {
          if (!done.has(keyOf(document))) await deliver(document, settings, direct);
        }
      }, { ...parts.wait, alive: state.alive });
      done.clear();
      state.set({ step: 'done', saved });
      saved = [];
    } catch (failure) {
      state.set({ step: 'failed', failure, saved });
    } finally {
      running = false;
    }
  }

  return { state, run };
}

export const printerCodeOf = (failure: unknown): PrinterErrorCode | null => (failure instanceof PrinterError ? failure.code : null);

export interface StatusLine {
  textKey: string;
  values?: Record<string, string>;
  /** The button that runs the action again, when there is one. */
  buttonKey?: string;
}

/** What the receipt panel shows while its mode is print. */
export function receiptPrintStatus(state: ReceiptPrintState, direct: boolean): StatusLine {
  if (state.step === 'done') {
    if (direct) return { textKey: 'receipt_delivery.print_sent' };
    // "Opened" only when the viewer started; otherwise where the files are, as the notice says.
    const unopened = state.saved.filter((file) => file.outcome !== 'opened');
    if (unopened.length === 0) return { textKey: 'receipt_delivery.print_done' };
    return { textKey: downloadNoticeKey(unopened[0]!.outcome), values: { filename: unopened.map((file) => file.fileName).join(', ') } };
  }
  if (state.step === 'failed') {
    const code = printerCodeOf(state.failure);
    if (code) return { textKey: `receipt_delivery.printer_${printProblemKind(code)}`, buttonKey: 'receipt_delivery.reprint' };
    if (state.failure instanceof ReceiptNotSavedError) return { textKey: 'receipt_delivery.not_saved', buttonKey: 'receipt_delivery.retry' };
    return { textKey: 'receipt_delivery.not_ready', buttonKey: 'receipt_delivery.retry' };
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

import type { PrintRow } from '@tarvo/caisse-core';
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { serveFrom } from '../../testing/service-address.ts';
import { LOOPBACK_OWNER_TOKEN } from '../../testing/loopback-for-file.ts';
import { startLoopbackService, type PlannedAnswer } from '../../testing/loopback-service.ts';

sessionStorage.setItem('jwt', LOOPBACK_OWNER_TOKEN);

const { PrinterError } = await import('../dispatch.ts');
const { DEFAULT_PRINTER_SETTINGS, printerSettings } = await import('../printer-settings.ts');
const { createReceiptPrintAction, receiptPrintParts, receiptPrintStatus } = await import('./receipt-print.ts');
type SavedDocument = import('../../documents/document.service.ts').SavedDocument;

const rowsOf = (text: string): PrintRow[] => [{ kind: 'text', text, emphasis: 'normal' }];
let plans: Record<string, PlannedAnswer | PlannedAnswer[]> = {};
let service: Awaited<ReturnType<typeof startLoopbackService>>;
beforeAll(async () => {
  service = await startLoopbackService((request) => {
    const plan = plans[request.path] ?? { status: 404, body: { message: 'NOT_FOUND' } };
    return Array.isArray(plan) ? (plan.length > 1 ? plan.shift()! : plan[0]!) : plan;
  });
  serveFrom(service.url);
});
afterAll(() => service.close());
beforeEach(() => {
  service.arrived.length = 0;
});

const asked = (path: string) => service.arrived.filter((request) => request.path === path);
const exchange = [
  { kind: 'sale', id: 's-1', receiptNumber: 'RCT-000041' },
  { kind: 'refund', id: 'r-1', receiptNumber: 'RCT-000042' },
] as const;
/** Waits that pass at once on a clock of their own. */
const instantWaits = () => {
  let clock = 0;
  return { now: () => clock, sleep: async (ms: number) => void (clock += ms) };
};

function directAction(print: (rows: readonly PrintRow[]) => Promise<void>) {
  const settings = { ...DEFAULT_PRINTER_SETTINGS, link: 'network' as const, host: 'p', columns: 42 as const };
  return createReceiptPrintAction({ ...receiptPrintParts, settings: () => settings, direct: () => true, print, wait: instantWaits() });
}

describe('printing the receipts of a sale', () => {
  it('reprints only the refund of an exchange, from the rows it already fetched', async () => {
    plans = {
      'POST /sales/s-1/receipt/print': { status: 200, body: { rows: rowsOf('sale') } },
      'POST /refunds/r-1/receipt/print': { status: 200, body: { rows: rowsOf('refund') } },
    };
    const printed: string[] = [];
    let refundFails = true;
    const action = directAction(async (rows) => {
      const text = (rows[0] as { text: string }).text;
      if (text === 'refund' && refundFails) throw new PrinterError('PRINTER_UNREACHABLE');
      printed.push(text);
    });

    await action.run(exchange);
    expect(action.state.get().step).toBe('failed');
    expect(receiptPrintStatus(action.state.get(), true)).toEqual({ textKey: 'receipt_delivery.printer_unreachable', buttonKey: 'receipt_delivery.reprint' });
    expect(JSON.parse(asked('POST /sales/s-1/receipt/print')[0]!.body)).toEqual({ columns: 42 });

    refundFails = false;
    await action.run(exchange);
    expect(action.state.get().step).toBe('done');
    expect(printed).toEqual(['sale', 'refund']);
    expect(asked('POST /refunds/r-1/receipt/print')).toHaveLength(1);
    expect(receiptPrintStatus(action.state.get(), true).textKey).toBe('receipt_delivery.print_sent');

    // A finished series starts over: the next run prints both, asking for fresh rows.
    await action.run(exchange);
    expect(printed).toEqual(['sale', 'refund', 'sale', 'refund']);
    expect(asked('POST /sales/s-1/receipt/print')).toHaveLength(2);
  });

  it('asks again while the service says the document is not ready', async () => {
    plans = {
      'POST /sales/s-1/receipt/print': [
        { status: 409, body: { message: 'DOCUMENT_PDF_NOT_READY' } },
        { status: 409, body: { message: 'DOCUMENT_PDF_NOT_READY: sealing' } },
        { status: 200, body: { rows: rowsOf('sale') } },
      ],
    };
    const print = vi.fn(async () => {});
    const action = directAction(print);
    await action.run([exchange[0]]);
    expect(action.state.get().step).toBe('done');
    expect(asked('POST /sales/s-1/receipt/print')).toHaveLength(3);
    expect(print).toHaveBeenCalledTimes(1);
  });

  it('ignores a second run while one is working, and stops updating once the screen is gone', async () => {
    plans = { 'POST /sales/s-1/receipt/print': { status: 200, body: { rows: rowsOf('sale') }, delayMs: 50 } };
    const action = directAction(async () => {});
    const first = action.run([exchange[0]]);
    await action.run([exchange[0]]);
    action.state.setAlive(false);
    await first;
    expect(asked('POST /sales/s-1/receipt/print')).toHaveLength(1);
    expect(action.state.get().step).toBe('working');
  });

  it.each([
    ['a service refusal', { status: 500, body: { message: 'RECEIPT_LAYOUT_FAILED' } }, 'RECEIPT_LAYOUT_FAILED'],
    ['a bare status', { status: 502 }, 'HTTP 502'],
  ])('fails on %s with the not-ready text and a retry', async (_, answer, message) => {
    plans = { 'POST /sales/s-1/receipt/print': answer };
    const action = directAction(async () => {});
    await action.run([exchange[0]]);
    expect((action.state.get().failure as Error).message).toBe(message);
    expect(receiptPrintStatus(action.state.get(), true)).toEqual({ textKey: 'receipt_delivery.not_ready', buttonKey: 'receipt_delivery.retry' });
  });
});

describe('without direct printing', () => {
  it('in a plain browser hands the receipt to the browser as <receiptNumber>.pdf, printer or not', async () => {
    plans = {
      'GET /sales/receipt/RCT-000041': { status: 200, body: { url: `${service.url}/signed/sale?token=t` } },
      'GET /signed/sale': { status: 200, body: 'sale pdf' },
    };
    printerSettings.save({ ...DEFAULT_PRINTER_SETTINGS, link: 'network', host: '192.168.1.50' });
    // jsdom has no object addresses; the browser's download is the link's click.
    URL.createObjectURL = vi.fn(() => 'blob:receipt');
    URL.revokeObjectURL = vi.fn();
    const downloads: string[] = [];
    const click = vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      downloads.push(this.download);
    });
    const action = createReceiptPrintAction({ ...receiptPrintParts, wait: instantWaits() });
    await action.run([exchange[0]]);
    click.mockRestore();
    expect(action.state.get().step).toBe('done');
    expect(downloads).toEqual(['RCT-000041.pdf']);
    expect(asked('POST /sales/s-1/receipt/print')).toHaveLength(0);
  });

  const pdfAction = (save: (file: Blob, name: string) => Promise<SavedDocument>, announce: (saved: SavedDocument) => void = () => {}) =>
    createReceiptPrintAction({ ...receiptPrintParts, settings: () => DEFAULT_PRINTER_SETTINGS, save, announce, wait: instantWaits() });
  const openedAs = async (_: Blob, fileName: string): Promise<SavedDocument> => ({ outcome: 'opened', fileName });

  it('saves the sale receipt as <receiptNumber>.pdf and the refund by its id', async () => {
    plans = {
      'GET /sales/receipt/RCT-000041': { status: 200, body: { url: `${service.url}/signed/sale?token=t` } },
      'GET /refunds/r-1/receipt': { status: 200, body: { url: `${service.url}/signed/refund?token=t` } },
      'GET /signed/sale': { status: 200, body: 'sale pdf' },
      'GET /signed/refund': { status: 200, body: 'refund pdf' },
    };
    const saved: [string, string][] = [];
    const action = pdfAction(async (file, name) => {
      saved.push([name, await file.text()]);
      return openedAs(file, name);
    });
    await action.run(exchange);
    expect(saved).toEqual([
      ['RCT-000041.pdf', '"sale pdf"'],
      ['RCT-000042.pdf', '"refund pdf"'],
    ]);
    expect(asked('GET /signed/sale')[0]!.authorization).toBeUndefined();
    expect(receiptPrintStatus(action.state.get(), false).textKey).toBe('receipt_delivery.print_done');
  });

  const signedAt = (path: string) => ({ status: 200, body: { url: `${service.url}${path}` } });
  const writeFails = async (): Promise<SavedDocument> => {
    throw new Error('cannot write /home/caisse/Downloads/RCT-000041.pdf: No space left on device');
  };
  it.each<[string, () => Record<string, PlannedAnswer>, (file: Blob, name: string) => Promise<SavedDocument>, string, string]>([
    ['nothing saved', () => ({ 'GET /sales/receipt/RCT-000041': signedAt('/signed/sale'), 'GET /signed/sale': { status: 200, body: 'pdf' } }), writeFails, 'RECEIPT_NOT_SAVED', 'receipt_delivery.not_saved'],
    ['a signed file refused', () => ({ 'GET /sales/receipt/RCT-000041': signedAt('/signed/gone'), 'GET /signed/gone': { status: 403 } }), openedAs, 'SIGNED_FILE_HTTP_403', 'receipt_delivery.not_ready'],
    ['an address refused', () => ({ 'GET /sales/receipt/RCT-000041': { status: 500 } }), openedAs, 'HTTP 500', 'receipt_delivery.not_ready'],
    ['a receipt still missing after 21 s', () => ({}), openedAs, 'DOCUMENT_PDF_NOT_READY', 'receipt_delivery.not_ready'],
  ])('fails on %s', async (_, planned, save, message, textKey) => {
    plans = planned();
    const action = pdfAction(save);
    await action.run([exchange[0]]);
    expect((action.state.get().failure as Error).message).toBe(message);
    expect(receiptPrintStatus(action.state.get(), false)).toEqual({ textKey, buttonKey: 'receipt_delivery.retry' });
  });

  it('says where the receipts are when the desktop could not open them, with the download notice', async () => {
    plans = {
      'GET /sales/receipt/RCT-000041': signedAt('/signed/sale'),
      'GET /refunds/r-1/receipt': signedAt('/signed/refund'),
      'GET /signed/sale': { status: 200, body: 'sale pdf' },
      'GET /signed/refund': { status: 200, body: 'refund pdf' },
    };
    const announced: SavedDocument[] = [];
    // The sale's receipt opens; the refund's viewer does not start.
    const action = pdfAction(
      async (_, fileName) => ({ outcome: fileName === 'RCT-000041.pdf' ? 'opened' : 'saved_downloads', fileName }),
      (saved) => announced.push(saved),
    );
    await action.run(exchange);
    expect(action.state.get().step).toBe('done');
    expect(announced).toEqual([{ outcome: 'saved_downloads', fileName: 'RCT-000042.pdf' }]);
    expect(receiptPrintStatus(action.state.get(), false)).toEqual({ textKey: 'common.download_saved', values: { filename: 'RCT-000042.pdf' } });
  });
});

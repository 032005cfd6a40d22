import type { PrintRow } from '@tarvo/caisse-core';
import { describe, expect, it, vi } from 'vitest';
import { PrinterError } from '../dispatch.ts';
import { DEFAULT_PRINTER_SETTINGS, type PrinterSettings } from '../printer-settings.ts';
import { closureErrorKey, closureFileName, createClosurePrintControl, thermalOffered, type ClosurePrintParts, type ClosureTarget } from './closure-print.ts';
import { createGiftCardSlipPrinter, giftCardPdfName, slipPrintTexts, type GiftCardForSlip } from './gift-card-slip.ts';
import { createGiftReceiptAction, giftReceiptFailure, giftReceiptStatus, type GiftReceiptParts } from './gift-receipt.ts';
import { NotReadyError } from './not-ready.ts';

const printer: PrinterSettings = { ...DEFAULT_PRINTER_SETTINGS, link: 'network', host: 'p', columns: 32 };
const rows: PrintRow[] = [{ kind: 'text', text: 'Z', emphasis: 'normal' }];
const instant = () => {
  let clock = 0;
  return { now: () => clock, sleep: async (ms: number) => void (clock += ms) };
};

describe('the gift receipt', () => {
  const parts = (change: Partial<GiftReceiptParts>): GiftReceiptParts => ({
    settings: () => printer,
    direct: () => true,
    rows: async () => rows,
    print: async () => {},
    pdf: async () => new Blob(['pdf']),
    save: async () => 'downloaded',
    wait: instant(),
    ...change,
  });

  it('prints the rows directly, and saves <receiptNumber>-cadeau.pdf otherwise', async () => {
    const print = vi.fn(async () => {});
    const direct = createGiftReceiptAction('s-1', 'RCT-000041', parts({ print }));
    await direct.run();
    expect(print).toHaveBeenCalledWith(rows, printer);
    expect(giftReceiptStatus(direct.state.get(), true)).toEqual({ textKey: 'gift_receipt.sent', retry: false });

    const save = vi.fn(async () => 'downloaded');
    const saved = createGiftReceiptAction('s-1', 'RCT-000041', parts({ direct: () => false, save }));
    await saved.run();
    expect(save).toHaveBeenCalledWith(expect.any(Blob), 'RCT-000041-cadeau.pdf');
    expect(giftReceiptStatus(saved.state.get(), false)).toEqual({ textKey: 'gift_receipt.ready', retry: false });
  });

  it.each([
    [new PrinterError('PRINTER_QUEUE_UNAVAILABLE'), 'unreachable', true],
    [new PrinterError('PRINTER_WRITE_FAILED'), 'interrupted', true],
    [new NotReadyError(), 'not_ready', true],
    [new Error('GIFT_RECEIPT_NOTHING_TO_GIVE'), 'nothing_to_give', false],
    [new Error('GIFT_RECEIPT_NOT_SAVED'), 'not_saved', true],
    [new Error('HTTP 500'), 'failed', true],
  ] as const)('reads %s as %s', (error, kind, retry) => {
    expect(giftReceiptFailure(error)).toBe(kind);
    expect(giftReceiptStatus({ step: 'failed', failure: kind }, true)).toEqual({ textKey: `gift_receipt.failure_${kind}`, retry });
  });

  it('keeps asking for a gift receipt still being made, and tells when nothing could be saved', async () => {
    let asked = 0;
    const late = createGiftReceiptAction('s-1', 'R', parts({ rows: async () => (++asked < 3 ? Promise.reject(new NotReadyError()) : rows) }));
    await late.run();
    expect([asked, late.state.get().step]).toEqual([3, 'done']);

    const unsaved = createGiftReceiptAction('s-1', 'R', parts({ direct: () => false, save: () => Promise.reject(new Error('WRITE_FAILED')) }));
    await unsaved.run();
    expect(unsaved.state.get().failure).toBe('failed');
    const refusedQuietly = createGiftReceiptAction('s-1', 'R', parts({ direct: () => false, save: () => Promise.reject('no') }));
    await refusedQuietly.run();
    expect(refusedQuietly.state.get().failure).toBe('not_saved');
  });
});

describe('the closure print control', () => {
  const live: ClosureTarget = { kind: 'live' };
  const z = (closureNumber: number, periodType: 'daily' | 'monthly' | 'yearly' = 'daily'): ClosureTarget => ({ kind: 'sealed', periodType, closureNumber });
  const parts = (change: Partial<ClosurePrintParts>): ClosurePrintParts => ({
    settings: () => printer,
    direct: () => true,
    rows: async () => rows,
    print: async () => {},
    pdf: async () => ({ blob: new Blob(['pdf']), filename: null }),
    save: async () => true,
    locale: () => null,
    ...change,
  });

  it('offers the thermal print for the day only, and only with a printer', () => {
    expect([thermalOffered(live, true), thermalOffered(z(3), true), thermalOffered(z(3, 'monthly'), true), thermalOffered(z(1, 'yearly'), true), thermalOffered(live, false)]).toEqual([
      true, true, false, false, false,
    ]);
  });

  it('keeps sealed rows by number and paper until they printed, and fetches the live report each time', async () => {
    const fetchRows = vi.fn(async () => rows);
    let fail = true;
    const control = createClosurePrintControl(
      parts({
        rows: fetchRows,
        print: async () => {
          if (fail) throw new PrinterError('PRINTER_UNREACHABLE');
        },
      }),
    );
    await control.print(z(123));
    expect(control.state.get().error).toEqual({ act: 'thermal', code: 'PRINTER_UNREACHABLE' });
    expect(closureErrorKey(control.state.get().error!)).toBe('closures.print_printer_unreachable');
    fail = false;
    await control.print(z(123));
    expect(fetchRows).toHaveBeenCalledTimes(1);
    await control.print(z(123));
    expect(fetchRows).toHaveBeenCalledTimes(2);
    await control.print(live);
    await control.print(live);
    expect(fetchRows).toHaveBeenCalledTimes(4);
    expect(control.state.get()).toEqual({ busy: null, error: null });
  });

  it('runs one act at a time', async () => {
    let release!: () => void;
    const print = vi.fn(() => new Promise<void>((resolve) => (release = resolve)));
    const save = vi.fn(async () => true);
    const control = createClosurePrintControl(parts({ print, save }));
    const printing = control.print(live);
    await vi.waitFor(() => expect(print).toHaveBeenCalled());
    expect(control.state.get().busy).toBe('thermal');
    await control.downloadPdf(live);
    expect(save).not.toHaveBeenCalled();
    release();
    await printing;
  });

  it.each([
    [live, null, 'rapport-x.pdf'],
    [z(123), 'fr-FR', 'ticket-z-000123.pdf'],
    [z(7, 'monthly'), null, 'cloture-mensuelle-000007.pdf'],
    [z(2, 'yearly'), 'fr', 'cloture-annuelle-000002.pdf'],
    [live, 'en-GB', 'x-report.pdf'],
    [z(1234567), 'en', 'z-report-1234567.pdf'],
    [z(9, 'monthly'), 'en-US', 'monthly-closure-000009.pdf'],
    [z(9, 'yearly'), 'de-DE', 'jahresabschluss-000009.pdf'],
    [live, 'it', 'lettura-x.pdf'],
    [z(4), 'pl', 'raport-z-000004.pdf'],
    [z(4, 'monthly'), 'pt-PT', 'fecho-mensal-000004.pdf'],
    [z(4, 'yearly'), 'ja', 'cloture-annuelle-000004.pdf'],
  ] as const)('names a PDF of %j in %s %s', (target, locale, name) => {
    expect(closureFileName(target, locale)).toBe(name);
  });

  it('saves under the name the service gave, else its own, and says when nothing was saved', async () => {
    const save = vi.fn(async () => true);
    const control = createClosurePrintControl(parts({ save, pdf: async () => ({ blob: new Blob(['x']), filename: 'Z 123.pdf' }) }));
    await control.downloadPdf(z(123));
    expect(save).toHaveBeenLastCalledWith(expect.any(Blob), 'Z 123.pdf');

    const missing = createClosurePrintControl(parts({ pdf: async () => null }));
    await missing.downloadPdf(z(1, 'monthly'));
    expect(missing.state.get().error).toEqual({ act: 'pdf' });
    expect(closureErrorKey({ act: 'pdf' })).toBe('closures.print_pdf_failed');
    expect(closureErrorKey({ act: 'thermal', code: null })).toBe('closures.print_failed');
  });
});

describe('the gift-card slip', () => {
  const shop = {
    company: { legal_name: 'Cycles Démo SAS', legal_country_code: 'FR' },
    establishmentLegal: { commercial_name: 'Cycles Démo', legal_country_code: 'FR', city: 'Lyon' },
    localeSettings: { locale: 'fr', timezone: 'Europe/Paris' },
  };
  const card: GiftCardForSlip = { id: 'gc-1', code: 'CC-AB12CD34EF56', amount_cents: 5000, expires_at: '2025-07-01T00:00:00+02:00' };
  const sale = { receiptNumber: 'RCT-000041', occurredAt: '2025-06-30T10:15:00Z' };

  it('prints the slip for the paper and marks the card printed', async () => {
    const printed: PrintRow[][] = [];
    const slips = createGiftCardSlipPrinter(sale, { settings: () => printer, identity: async () => shop, print: async (r) => void printed.push([...r]) });
    await slips.print(card);
    expect(slipPrintTexts(slips.state.get(), 'gc-1')).toEqual({ labelKey: 'caisse.gift_card_print_again', statusKey: 'caisse.gift_card_print_sent' });
    const texts = printed[0]!.flatMap((row) => (row.kind === 'text' ? [row.text] : []));
    expect(texts.some((text) => text.includes('CC-AB12-CD34-EF56'))).toBe(true);
    expect(texts.some((text) => text.includes('30/06/2025'))).toBe(true);
    expect(texts.every((text) => text.length <= 32)).toBe(true);
    expect(printed[0]).toContainEqual({ kind: 'barcode', value: 'CC-AB12CD34EF56', caption: 'CC-AB12-CD34-EF56' });
  });

  it.each([
    ['a card without expiry', shop, { ...card, expires_at: null }, 'unreadable'],
    ['a shop whose details did not load', { company: null, establishmentLegal: null, localeSettings: null }, card, 'unreadable'],
  ])('refuses %s', async (_, identity, slipCard, kind) => {
    const print = vi.fn(async () => {});
    const slips = createGiftCardSlipPrinter(sale, { settings: () => printer, identity: async () => identity, print });
    await slips.print(slipCard);
    expect(print).not.toHaveBeenCalled();
    expect(slipPrintTexts(slips.state.get(), 'gc-1').statusKey).toBe(`caisse.gift_card_print_${kind}`);
  });

  it('tells a printer failure by its kind, anything else as interrupted', async () => {
    for (const [error, kind] of [[new PrinterError('PRINTER_NOT_CONFIGURED'), 'misconfigured'], [new TypeError('x'), 'interrupted']] as const) {
      const slips = createGiftCardSlipPrinter(sale, { settings: () => printer, identity: async () => shop, print: () => Promise.reject(error) });
      await slips.print(card);
      expect(slips.state.get().failure).toEqual({ cardId: 'gc-1', kind });
      expect(slips.state.get().printed.size).toBe(0);
    }
  });

  it('names the card PDF by the end of its code', () => {
    expect(giftCardPdfName('CC-AB12CD34EF56')).toBe('carte-cadeau-ef56.pdf');
  });
});

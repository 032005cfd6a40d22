import { encodeEscPos, paperFor, printerTestPage, sampleReceipt, type PrintRow } from '@tarvo/caisse-core';
import { act, renderHook, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { PrintHost } from './dispatch.ts';
import { runStatusKey, testJobRows, usePrinterSection } from './printer-section-model.ts';
import { createPrinterSettingsStore } from './printer-settings.ts';

const sample: PrintRow[] = [{ kind: 'text', text: 'Cycles Démo', emphasis: 'double' }];

/** A Linux host whose printer answers when the test says so. */
function linuxHost(queues: string[] = ['Star_TSP', 'Epson']) {
  const jobs: { target: unknown; bytes: number[]; answer: (error?: string) => void }[] = [];
  const invoke = vi.fn((command: string, args?: Record<string, unknown>) => {
    if (command === 'list_system_printers') return Promise.resolve(queues);
    return new Promise((resolve, reject) => {
      jobs.push({ target: args!.target, bytes: args!.bytes as number[], answer: (error) => (error ? reject(new Error(error)) : resolve(null)) });
    });
  });
  return { host: { setting: 'desktop', name: 'linux', invoke } as unknown as PrintHost, jobs, invoke };
}

function section(host: PrintHost, stored: unknown = { link: 'network', host: '10.0.0.9' }) {
  const store = createPrinterSettingsStore(() => stored, () => {});
  const sampleRows = vi.fn((columns: number) => (columns > 0 ? sample : null));
  const view = renderHook(() => usePrinterSection({ sampleRows, store, host }));
  return { ...view, store, sampleRows };
}

describe('the printer settings section', () => {
  it('edits a draft: dirty until saved or discarded, saved sanitised', () => {
    const { result, store } = section(linuxHost().host);
    expect(result.current.dirty).toBe(false);
    act(() => result.current.setDraft({ ...result.current.draft, port: 0, columns: 32 }));
    expect(result.current.dirty).toBe(true);
    act(() => result.current.discard());
    expect(result.current.draft).toEqual(store.get());

    act(() => result.current.setDraft({ ...result.current.draft, port: 0, columns: 32 }));
    act(() => result.current.save());
    expect(store.get()).toMatchObject({ port: 9100, columns: 32 });
    expect(result.current.draft).toEqual(store.get());
    expect(result.current.dirty).toBe(false);
  });

  it('prints the sample, a blank row and the test page with the unsaved draft', async () => {
    const { host, jobs } = linuxHost();
    const { result, store } = section(host);
    act(() => result.current.setDraft({ ...result.current.draft, host: ' 10.0.0.7 ', columns: 42, codeTable: 2, cut: false }));
    let run!: Promise<void>;
    act(() => void (run = result.current.runTest()));
    expect(result.current.test).toEqual({ step: 'working' });
    expect(runStatusKey('test', result.current.test, true)).toBe('printer.test_working');

    expect(jobs).toHaveLength(1);
    expect(jobs[0]!.target).toEqual({ kind: 'network', host: '10.0.0.7', port: 9100 });
    const rows = [...sample, { kind: 'blank' } as const, ...printerTestPage(42)];
    expect(jobs[0]!.bytes).toEqual(Array.from(encodeEscPos(rows, { columns: 42, codeTable: 2, cut: false })));
    expect(store.get().host).toBe('10.0.0.9');

    await act(async () => {
      jobs[0]!.answer();
      await run;
    });
    expect(runStatusKey('test', result.current.test, true)).toBe('printer.test_done');
  });

  it('runs one of the test and the finder at a time', async () => {
    const { host, jobs } = linuxHost();
    const { result } = section(host);
    let test!: Promise<void>;
    act(() => void (test = result.current.runTest()));
    await act(() => result.current.runFinder());
    expect(result.current.finder).toEqual({ step: 'idle' });
    expect(result.current.busy).toBe(true);
    expect(jobs).toHaveLength(1);

    await act(async () => {
      jobs[0]!.answer('PRINTER_UNREACHABLE');
      await test;
    });
    expect(runStatusKey('test', result.current.test, true)).toBe('printer.test_unreachable');
    let finder!: Promise<void>;
    act(() => void (finder = result.current.runFinder()));
    await act(async () => {
      jobs[1]!.answer('invalid args `target`');
      await finder;
    });
    expect(runStatusKey('finder', result.current.finder, true)).toBe('printer.test_interrupted');
  });

  it('forgets an unreachable printer once the address changes, and a failure once a run reaches the printer', async () => {
    const { host, jobs } = linuxHost();
    const { result } = section(host);
    let finder!: Promise<void>;
    act(() => void (finder = result.current.runFinder()));
    await act(async () => {
      jobs[0]!.answer('PRINTER_UNREACHABLE');
      await finder;
    });
    expect(runStatusKey('finder', result.current.finder, true)).toBe('printer.test_unreachable');
    act(() => result.current.setDraft({ ...result.current.draft, host: '10.0.0.12' }));
    expect(result.current.finder).toEqual({ step: 'idle' });

    // Back on the old address the failure is still true; a test that gets through ends it.
    act(() => result.current.setDraft({ ...result.current.draft, host: '10.0.0.9' }));
    expect(runStatusKey('finder', result.current.finder, true)).toBe('printer.test_unreachable');
    let test!: Promise<void>;
    act(() => void (test = result.current.runTest()));
    await act(async () => {
      jobs[1]!.answer();
      await test;
    });
    expect([result.current.finder.step, runStatusKey('test', result.current.test, true)]).toEqual(['idle', 'printer.test_done']);
  });

  it('neither saves nor prints while a field holds what the settings cannot', async () => {
    const { host, invoke } = linuxHost();
    const { result, store } = section(host);
    act(() => result.current.setDraft({ ...result.current.draft, columns: 32 }));
    act(() => result.current.markRefused('codeTable', true));
    expect([result.current.refused, result.current.testPossible]).toEqual([true, false]);
    act(() => result.current.save());
    await act(() => result.current.runTest());
    expect(store.get().columns).toBe(48);
    expect(invoke).not.toHaveBeenCalled();
    act(() => result.current.markRefused('codeTable', false));
    act(() => result.current.save());
    expect(store.get().columns).toBe(32);
  });

  it('acts only when the draft can print directly', async () => {
    const { host, invoke } = linuxHost();
    const { result } = section(host, { link: 'network', host: '   ' });
    expect(result.current.testPossible).toBe(false);
    await act(() => result.current.runTest());
    expect(result.current.test).toEqual({ step: 'idle' });
    expect(invoke).not.toHaveBeenCalled();
  });

  it('loads the queues when the link becomes system, and again on refresh', async () => {
    const { host, invoke } = linuxHost();
    const { result } = section(host, { link: 'network', host: 'p' });
    expect(result.current.queues).toBeNull();
    act(() => result.current.setDraft({ ...result.current.draft, link: 'system' }));
    await waitFor(() => expect(result.current.queues).toEqual(['Star_TSP', 'Epson']));
    act(() => result.current.refreshQueues());
    expect(result.current.queues).toBeNull();
    await waitFor(() => expect(result.current.queues).toEqual(['Star_TSP', 'Epson']));
    expect(invoke.mock.calls.filter(([command]) => command === 'list_system_printers')).toHaveLength(2);
  });

  it.each([
    ['idle', { step: 'idle' }, true, null],
    ['the finder done', { step: 'done', target: 'p' }, true, 'printer.table_finder_done'],
    ['done outside the application', { step: 'done', target: 'p' }, false, 'printer.browser_note'],
    ['a failure without a printer code', { step: 'failed', failure: new Error('boom'), target: 'p' }, true, 'printer.test_interrupted'],
  ] as const)('says %s', (_, run, inHost, key) => {
    expect(runStatusKey('finder', run, inHost)).toBe(key);
  });

  it('at 32 columns rules exactly one line and draws the scan-back code in module width 1', () => {
    const shopSample = sampleReceipt({
      company: { legal_name: 'Cycles Démo SAS', legal_country_code: 'FR', registration_number: '852741966' },
      establishmentLegal: { commercial_name: 'Cycles Démo', legal_country_code: 'FR', city: 'Lyon' },
      localeSettings: { locale: 'fr', timezone: 'Europe/Paris' },
      receiptFooter: '',
      showOperator: false,
      operatorFirstName: null,
      hasLogo: false,
      paper: paperFor(32),
      translate: (key) => key,
    });
    const rows = testJobRows(shopSample, 32);
    const texts = rows.flatMap((row) => (row.kind === 'text' ? [row.text] : []));
    expect(texts).toContain('12345678901234567890123456789012');
    const barcodes = rows.filter((row) => row.kind === 'barcode');
    expect(barcodes.map((row) => row.caption)).toEqual(['RCT-000128', 'TEST-0123456789']);
    const bytes = Array.from(encodeEscPos(rows, { columns: 32, codeTable: 19, cut: true }));
    const widths = bytes.flatMap((byte, i) => (byte === 29 && bytes[i + 1] === 119 ? [bytes[i + 2]] : []));
    // On 384 dots width 2 holds 14 characters at most: both codes take width 1.
    expect(widths).toEqual([1, 1]);
  });

  it('prints only the test page when the shop gives no sample', () => {
    expect(testJobRows(null, 32)).toEqual(printerTestPage(32));
  });
});

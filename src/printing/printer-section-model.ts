/**
 * The model behind the printer settings section and the guided printer set-up: a draft of the
 * stored settings, the system queues, and the test and code-table finder runs that share one
 * guard, printed with the draft so a printer can be tried before it is saved.
 */
import { printerTestPage, type PrintRow } from '@tarvo/caisse-core';
import { useCallback, useEffect, useRef, useState } from 'react';
import { platform } from '../platform';
import { canPrintDirectly, listSystemPrinters, systemPrintingAvailable, PrinterError, printProbePage, printProblemKind, printRows, type PrintHost } from './dispatch.ts';
import { printerSettings, usePrinterSettings, type PrinterSettings, type PrinterSettingsStore } from './printer-settings.ts';

export type RunStep = { step: 'idle' } | { step: 'working' } | { step: 'done' } | { step: 'failed'; failure: unknown };
export type RunKind = 'test' | 'finder';

/** The status line under the test or the finder button; null when idle. */
export function runStatusKey(kind: RunKind, run: RunStep, inHost: boolean): string | null {
  switch (run.step) {
    case 'idle':
      return null;
    case 'working':
      return 'printer.test_working';
    case 'done':
      if (!inHost) return 'printer.browser_note';
      return kind === 'finder' ? 'printer.table_finder_done' : 'printer.test_done';
    case 'failed':
      return `printer.test_${run.failure instanceof PrinterError ? printProblemKind(run.failure.code) : 'interrupted'}`;
  }
}

/** The test job: the sample receipt when there is one, a blank row, then the test page for the paper. */
export function testJobRows(sample: readonly PrintRow[] | null, columns: number): PrintRow[] {
  return [...(sample ? [...sample, { kind: 'blank' } as const] : []), ...printerTestPage(columns)];
}

export interface PrinterSectionOptions {
  /** The sample receipt laid out for a paper, or null when the shop's details give none. */
  sampleRows: (columns: number) => readonly PrintRow[] | null;
  store?: PrinterSettingsStore;
  host?: PrintHost;
}

export function usePrinterSection({ sampleRows, store = printerSettings, host = platform }: PrinterSectionOptions) {
  const [stored, save] = usePrinterSettings(store);
  const [draft, setDraft] = useState<PrinterSettings>(stored);
  const [queues, setQueues] = useState<string[] | null>(null);
  const [test, setTest] = useState<RunStep>({ step: 'idle' });
  const [finder, setFinder] = useState<RunStep>({ step: 'idle' });
  const running = useRef(false);
  const shown = useRef(true);
  const loadId = useRef(0);

  useEffect(() => {
    shown.current = true;
    return () => void (shown.current = false);
  }, []);

  const refreshQueues = useCallback(() => {
    const id = ++loadId.current;
    setQueues(null);
    void listSystemPrinters(host).then((names) => {
      if (shown.current && id === loadId.current) setQueues(names);
    });
  }, [host]);

  useEffect(() => {
    if (draft.link === 'system') refreshQueues();
  }, [draft.link, refreshQueues]);

  const dirty = JSON.stringify(draft) !== JSON.stringify(stored);
  const testPossible = canPrintDirectly(draft, host);

  const runGuarded = async (setStep: (step: RunStep) => void, job: () => Promise<void>) => {
    if (running.current || !canPrintDirectly(draft, host)) return;
    running.current = true;
    setStep({ step: 'working' });
    try {
      await job();
      if (shown.current) setStep({ step: 'done' });
    } catch (failure) {
      if (shown.current) setStep({ step: 'failed', failure });
    } finally {
      running.current = false;
    }
  };

  return {
    stored,
    draft,
    setDraft,
    dirty,
    save: () => setDraft(save(draft)),
    discard: () => setDraft(stored),
    queues,
    refreshQueues,
    inHost: host.setting === 'desktop',
    systemAvailable: systemPrintingAvailable(host),
    testPossible,
    busy: test.step === 'working' || finder.step === 'working',
    test,
    finder,
    runTest: () => runGuarded(setTest, () => printRows(testJobRows(sampleRows(draft.columns), draft.columns), draft, host)),
    runFinder: () => runGuarded(setFinder, () => printProbePage(draft, host)),
  };
}

export type PrinterSectionModel = ReturnType<typeof usePrinterSection>;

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

/** A run's step; one that ended names the printer it ran against (`targetOf`). */
export type RunStep = { step: 'idle' } | { step: 'working' } | { step: 'done'; target: string } | { step: 'failed'; failure: unknown; target: string };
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

/** Which printer the draft reaches: the link and its address or queue. */
export const targetOf = (draft: PrinterSettings) => JSON.stringify([draft.link, draft.host.trim(), draft.port, draft.queue.trim()]);

/** What a run says of the printer the draft names now: nothing once the address or queue changed. */
export const runFor = (run: RunStep, target: string): RunStep => ('target' in run && run.target !== target ? { step: 'idle' } : run);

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
  // Fields whose typed value the settings cannot hold: nothing is saved or printed with them.
  const [refused, setRefused] = useState<ReadonlySet<string>>(new Set());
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
  const testPossible = canPrintDirectly(draft, host) && refused.size === 0;
  const target = targetOf(draft);

  const runGuarded = async (setStep: (step: RunStep) => void, job: () => Promise<void>) => {
    if (running.current || !testPossible) return;
    running.current = true;
    setStep({ step: 'working' });
    try {
      await job();
      if (!shown.current) return;
      // The printer answered: an earlier failure of the other run no longer holds.
      const stale = (run: RunStep): RunStep => (run.step === 'failed' ? { step: 'idle' } : run);
      setTest(stale);
      setFinder(stale);
      setStep({ step: 'done', target });
    } catch (failure) {
      if (shown.current) setStep({ step: 'failed', failure, target });
    } finally {
      running.current = false;
    }
  };

  return {
    stored,
    draft,
    setDraft,
    dirty,
    refused: refused.size > 0,
    markRefused: (field: string, isRefused: boolean) =>
      setRefused((current) => {
        if (current.has(field) === isRefused) return current;
        const next = new Set(current);
        if (isRefused) next.add(field);
        else next.delete(field);
        return next;
      }),
    save: () => refused.size === 0 && setDraft(save(draft)),
    discard: () => setDraft(stored),
    queues,
    refreshQueues,
    inHost: host.setting === 'desktop',
    systemAvailable: systemPrintingAvailable(host),
    testPossible,
    busy: test.step === 'working' || finder.step === 'working',
    test: runFor(test, target),
    finder: runFor(finder, target),
    runTest: () => runGuarded(setTest, () => printRows(testJobRows(sampleRows(draft.columns), draft.columns), draft, host)),
    runFinder: () => runGuarded(setFinder, () => printProbePage(draft, host)),
  };
}

export type PrinterSectionModel = ReturnType<typeof usePrinterSection>;

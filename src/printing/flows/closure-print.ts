/**
 * Printing a closure report on the receipt printer (the live X report and sealed Z closures)
 * or saving its PDF. Sealed rows never change, so they are kept for the whole run.
 */
import type { PrintRow } from '@tarvo/caisse-core';
import { useEffect } from 'react';
import { translations } from '../../i18n';
import { isLanguage, type Language } from '../../i18n/languages.ts';
import { canPrintDirectly, PrinterError, printProblemKind, printRows, type PrinterErrorCode } from '../dispatch.ts';
import { printerSettings, usePrinterSettings, type PrinterSettings } from '../printer-settings.ts';
import { createFlowState, useFlow } from './flow-state.ts';
import { closurePdf, closureRows, type ClosureTarget } from './print-calls.ts';
import { savedDocument } from './receipt-print.ts';

export type { ClosureTarget } from './print-calls.ts';
type ClosureScope = Extract<ClosureTarget, { kind: 'sealed' }>['periodType'];

export type ClosureAct = 'thermal' | 'pdf';
export type ClosureError = { act: 'thermal'; code: PrinterErrorCode | null } | { act: 'pdf' };

export interface ClosurePrintState {
  busy: ClosureAct | null;
  error: ClosureError | null;
}

export interface ClosurePrintParts {
  settings: () => PrinterSettings;
  direct: (settings: PrinterSettings) => boolean;
  rows: (target: ClosureTarget, columns: number) => Promise<PrintRow[]>;
  print: (rows: readonly PrintRow[], settings: PrinterSettings) => Promise<void>;
  pdf: (target: ClosureTarget) => Promise<{ blob: Blob; filename: string | null } | null>;
  save: (file: Blob, name: string) => Promise<boolean>;
  locale: () => string | null;
}

export const closurePrintParts: ClosurePrintParts = {
  settings: printerSettings.get,
  direct: (settings) => canPrintDirectly(settings),
  rows: closureRows,
  print: (rows, settings) => printRows(rows, settings),
  pdf: closurePdf,
  save: savedDocument,
  locale: () => translations.i18n.language,
};

/** Only the day's reports print on the receipt printer; monthly and yearly closures are PDF only. */
export const thermalOffered = (target: ClosureTarget, direct: boolean) =>
  direct && (target.kind === 'live' || target.periodType === 'daily');

const STEMS: Record<Language, Record<'live' | ClosureScope, string>> = {
  fr: { live: 'rapport-x', daily: 'ticket-z', monthly: 'cloture-mensuelle', yearly: 'cloture-annuelle' },
  en: { live: 'x-report', daily: 'z-report', monthly: 'monthly-closure', yearly: 'annual-closure' },
  de: { live: 'x-bon', daily: 'z-bon', monthly: 'monatsabschluss', yearly: 'jahresabschluss' },
  es: { live: 'informe-x', daily: 'informe-z', monthly: 'cierre-mensual', yearly: 'cierre-anual' },
  it: { live: 'lettura-x', daily: 'chiusura-z', monthly: 'chiusura-mensile', yearly: 'chiusura-annuale' },
  nl: { live: 'x-rapport', daily: 'z-rapport', monthly: 'maandafsluiting', yearly: 'jaarafsluiting' },
  pl: { live: 'raport-x', daily: 'raport-z', monthly: 'raport-miesieczny', yearly: 'raport-roczny' },
  pt: { live: 'relatorio-x', daily: 'relatorio-z', monthly: 'fecho-mensal', yearly: 'fecho-anual' },
};

/** The file name of a report whose answer named none, in the interface's language (French by default). */
export function closureFileName(target: ClosureTarget, locale: string | null): string {
  const language = locale?.toLowerCase().slice(0, 2);
  const stems = isLanguage(language) ? STEMS[language] : STEMS.fr;
  if (target.kind === 'live') return `${stems.live}.pdf`;
  return `${stems[target.periodType]}-${String(target.closureNumber).padStart(6, '0')}.pdf`;
}

/** Sealed closure rows, by closure number and column count, until they have printed. */
const sealedRows = new Map<string, PrintRow[]>();

export function createClosurePrintControl(parts: ClosurePrintParts = closurePrintParts) {
  const state = createFlowState<ClosurePrintState>({ busy: null, error: null });

  async function act(which: ClosureAct, job: () => Promise<void>): Promise<void> {
    if (state.get().busy) return;
    state.set({ busy: which, error: null });
    try {
      await job();
    } finally {
      state.set({ busy: null });
    }
  }

  const print = (target: ClosureTarget) =>
    act('thermal', async () => {
      const settings = parts.settings();
      const key = target.kind === 'sealed' ? `${target.closureNumber}:${settings.columns}` : null;
      try {
        const rows = (key && sealedRows.get(key)) || (await parts.rows(target, settings.columns));
        if (key) sealedRows.set(key, rows);
        await parts.print(rows, settings);
        if (key) sealedRows.delete(key);
      } catch (error) {
        state.set({ error: { act: 'thermal', code: error instanceof PrinterError ? error.code : null } });
      }
    });

  const downloadPdf = (target: ClosureTarget) =>
    act('pdf', async () => {
      const file = await parts.pdf(target);
      const saved = file !== null && (await parts.save(file.blob, file.filename ?? closureFileName(target, parts.locale())));
      if (!saved) state.set({ error: { act: 'pdf' } });
    });

  return { state, print, downloadPdf, clearError: () => state.set({ error: null }) };
}

/** The text of a closure print failure. */
export function closureErrorKey(error: ClosureError): string {
  if (error.act === 'pdf') return 'closures.print_pdf_failed';
  return error.code ? `closures.print_printer_${printProblemKind(error.code)}` : 'closures.print_failed';
}

export function useClosurePrintControl(target: ClosureTarget) {
  const flow = useFlow(() => createClosurePrintControl());
  const [settings] = usePrinterSettings();
  const offered = thermalOffered(target, canPrintDirectly(settings));
  const targetKey = JSON.stringify(target);
  useEffect(() => flow.clearError(), [targetKey]);
  const { busy, error } = flow.current;
  return {
    offered,
    busy,
    error,
    errorKey: error ? closureErrorKey(error) : null,
    printLabelKey: busy === 'thermal' ? 'closures.print_sending' : 'closures.print',
    pdfLabelKey: offered ? 'closures.print_pdf' : 'closures.pdf',
    print: () => flow.print(target),
    downloadPdf: () => flow.downloadPdf(target),
  };
}

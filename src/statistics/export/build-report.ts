import type { QueryClient } from '@tanstack/react-query';
import { csvFile, writeCsv, type CsvDialect, type CurrencyCode } from '@tarvo/caisse-core';
import type { PeriodValue } from '../../list-view/period.ts';
import { breakdownCall, operatorsCall, registersCall, statsForExport, summaryCall } from '../stats.service.ts';
import { reportFileName } from './report-file-name.ts';
import { breakdownReport, dailyReport, isBreakdownReport, OWNER_ONLY_REPORTS, operatorsReport, paymentsReport, registersReport, vatReport, type ReportContext, type StatsReport } from './stats-reports.ts';

export interface ReportRequest {
  report: StatsReport;
  window: PeriodValue;
  timeZone: string;
  token: string | null;
  owner: boolean;
  showMargins: boolean;
  t: ReportContext['t'];
  dialect: CsvDialect;
  currency: CurrencyCode;
}

export class OwnerOnlyReportError extends Error {
  constructor(report: StatsReport) {
    super(`STATS_REPORT_OWNER_ONLY: ${report}`);
    this.name = 'OwnerOnlyReportError';
  }
}

async function rowsOf(client: QueryClient, request: ReportRequest): Promise<string[][]> {
  const { report, token, window, timeZone } = request;
  const context: ReportContext = request;
  if (isBreakdownReport(report)) return breakdownReport(await statsForExport(client, breakdownCall(report), token, window, timeZone), request.showMargins, context);
  if (report === 'operators') return operatorsReport(await statsForExport(client, operatorsCall, token, window, timeZone), context);
  if (report === 'registers') return registersReport(await statsForExport(client, registersCall, token, window, timeZone), context);
  const summary = await statsForExport(client, summaryCall, token, window, timeZone);
  return { payments: paymentsReport, vat: vatReport, daily: dailyReport }[report](summary, context);
}

/** One report as a CSV file named after its title and period, from answers at most a minute old. */
export async function buildStatsReport(client: QueryClient, request: ReportRequest): Promise<{ file: Blob; name: string }> {
  if (OWNER_ONLY_REPORTS.has(request.report) && !request.owner) throw new OwnerOnlyReportError(request.report);
  const rows = await rowsOf(client, request);
  const { text, contentType } = csvFile(writeCsv(rows, request.dialect, { trailingEol: true }));
  return { file: new Blob([text], { type: contentType }), name: reportFileName(request.t(`stats_export.file_${request.report}`), request.window) };
}

import type { TFunction } from 'i18next';
import type { ExportFilterValue } from './export-filter.ts';

/** How a refused creation reads. */
export function createErrorKey(message: string): string {
  if (message.includes('EXPORT_TOO_LARGE')) return 'document_export.error_too_large';
  if (message.includes('EXPORT_EMPTY')) return 'document_export.error_empty';
  return 'document_export.error_failed';
}

const instantOf = (value: ExportFilterValue): Date | null => {
  if (value instanceof Date) return value;
  if (typeof value !== 'string' || value === '') return null;
  const at = new Date(value);
  return Number.isNaN(at.getTime()) ? null : at;
};

/** The period of a filter or a job: all dates without both bounds, one day, or a range of the shop's days. */
export function periodText(t: TFunction, from: ExportFilterValue, to: ExportFilterValue, language: string, timeZone: string): string {
  const [start, end] = [instantOf(from), instantOf(to)];
  if (!start || !end) return t('document_export.period_all');
  const day = new Intl.DateTimeFormat(language, { day: 'numeric', month: 'long', year: 'numeric', timeZone });
  const [first, last] = [day.format(start), day.format(end)];
  return first === last ? t('document_export.period_day', { date: first }) : t('document_export.period_range', { from: first, to: last });
}

/** When a job was asked for: its day and time in the shop's zone. */
export const requestedText = (at: string, language: string, timeZone: string) =>
  new Intl.DateTimeFormat(language, { day: 'numeric', month: 'short', year: 'numeric', hour: '2-digit', minute: '2-digit', timeZone }).format(new Date(at));

export const untilText = (at: string, language: string, timeZone: string) => new Intl.DateTimeFormat(language, { day: 'numeric', month: 'long', year: 'numeric', timeZone }).format(new Date(at));

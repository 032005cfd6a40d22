// What the diagnostics page lists of the log: each entry as a time, a label and a line of text.
import { clock, isAnomaly, type DiagnosticsEntry } from '../services/diagnostics.service.ts';

export type DiagnosticsFilter = 'problems' | 'all';

export interface DiagnosticsRow {
  id: number;
  time: string;
  label: string;
  text: string;
  anomaly: boolean;
}

function labelAndText(entry: DiagnosticsEntry): [string, string] {
  switch (entry.kind) {
    case 'boot':
      return ['start', `app start (${entry.version})`];
    case 'console':
      return [entry.level, entry.text];
    case 'request': {
      const outcome = entry.status === 0 ? 'network failure' : String(entry.status);
      return [entry.method, `${entry.path} → ${outcome} · ${entry.ms}ms${entry.body ? ` · ${entry.body}` : ''}`];
    }
    case 'fault':
      return ['crash', entry.text];
  }
}

/** The rows a filter shows, oldest first as the log keeps them. */
export function diagnosticsRows(entries: readonly DiagnosticsEntry[], filter: DiagnosticsFilter): DiagnosticsRow[] {
  return entries
    .filter((entry) => filter === 'all' || isAnomaly(entry))
    .map((entry) => {
      const [label, text] = labelAndText(entry);
      return { id: entry.id, time: clock(entry.at), label, text, anomaly: isAnomaly(entry) };
    });
}

export const anomalyCount = (entries: readonly DiagnosticsEntry[]): number => entries.filter(isAnomaly).length;

/** Copying or clearing a log of nothing but page starts would hand support nothing. */
export const holdsOnlyStarts = (entries: readonly DiagnosticsEntry[]): boolean => entries.every((entry) => entry.kind === 'boot');

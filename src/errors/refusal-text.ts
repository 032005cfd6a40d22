import { codeMatches, errorMessage, type CodeRow } from './code-table.ts';
import { sharedErrorRows } from './shared-errors.ts';

/**
 * The text of a refusal: the area's row, then the shop-wide ones, else the service's own words
 * (the reply's message), else the generic text.
 */
export function refusalText(rows: readonly CodeRow[], error: unknown, translate: (key: string) => string, fallbackKey: string): string {
  const message = errorMessage(error);
  const row = [...rows, ...sharedErrorRows].find((candidate) => codeMatches(message, candidate.code, 'prefix'));
  if (row) return translate(row.key);
  return message && message !== 'NETWORK' && message !== 'TIMEOUT' ? message : translate(fallbackKey);
}

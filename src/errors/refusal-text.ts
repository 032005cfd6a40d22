import { codeMatches, errorMessage, type CodeRow } from './code-table.ts';
import { sharedErrorRows } from './shared-errors.ts';

/**
 * The text of a refusal: the area's row, then the shop-wide ones, else the area's generic text.
 * The service's code and detail never reach the screen: a code the tables do not know, an HTTP
 * status or a network failure all read as the generic text.
 */
export function refusalText(rows: readonly CodeRow[], error: unknown, translate: (key: string) => string, fallbackKey: string): string {
  const message = errorMessage(error);
  const row = [...rows, ...sharedErrorRows].find((candidate) => codeMatches(message, candidate.code, 'prefix'));
  return translate(row?.key ?? fallbackKey);
}

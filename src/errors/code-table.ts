/** How a table row's code is compared with an error message. */
export type CodeMatch = 'exact' | 'contains' | 'prefix';

export interface CodeRow {
  code: string;
  key: string;
  /** The table's own rule when absent. */
  match?: CodeMatch;
}

/** Code to translation key, first match winning, with a default key for everything else. */
export interface CodeTable {
  match: CodeMatch;
  rows: readonly CodeRow[];
  defaultKey: string;
}

/** The message of an error; anything that is not an error counts as an empty message. */
export function errorMessage(error: unknown): string {
  return error instanceof Error ? error.message : '';
}

export function codeMatches(message: string, code: string, match: CodeMatch): boolean {
  switch (match) {
    case 'exact':
      return message === code;
    case 'contains':
      return message.includes(code);
    case 'prefix':
      return message.split(':')[0]!.trim() === code;
  }
}

/** The key for an error: the first matching row's, else the table's default. */
export function keyFor(table: CodeTable, error: unknown): string {
  const message = errorMessage(error);
  return table.rows.find((row) => codeMatches(message, row.code, row.match ?? table.match))?.key ?? table.defaultKey;
}

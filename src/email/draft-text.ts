import type { EmailDraftVariable } from './email.api.ts';

/** The text with the selection replaced by the token, and where the caret goes: right after it. */
export function insertToken(text: string, start: number, end: number, token: string): { text: string; caret: number } {
  const from = Math.max(0, Math.min(start, end, text.length));
  const to = Math.min(Math.max(start, end), text.length);
  return { text: text.slice(0, from) + token + text.slice(to), caret: from + token.length };
}

/** Every occurrence of every token replaced by its value, the variables taken in the draft's order. */
export function substituted(text: string, variables: readonly EmailDraftVariable[]): string {
  return variables.reduce((result, variable) => (variable.token ? result.split(variable.token).join(variable.value) : result), text);
}

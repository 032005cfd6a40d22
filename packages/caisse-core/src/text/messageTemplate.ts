// The texts of customer e-mails name values through tokens (`{first_name}`): the same list in the
// editor that checks a text and in the service that fills it in.

export const MESSAGE_VARIABLE_KEYS = ['first_name', 'number', 'amount', 'shop'] as const;
export type MessageVariableKey = (typeof MESSAGE_VARIABLE_KEYS)[number];

/** The text that stands for a value in a subject or message. */
export const messageToken = (key: MessageVariableKey) => `{${key}}`;

const TOKEN = /\{([^{}\s]*)\}/g;

/** The tokens of a text that name no known value, each once, as written. */
export function unknownTokens(text: string): string[] {
  const known = new Set<string>(MESSAGE_VARIABLE_KEYS);
  return [...new Set([...text.matchAll(TOKEN)].filter((match) => !known.has(match[1]!)).map((match) => match[0]))];
}

const escaped = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

/**
 * Every token replaced by its value. A value left empty takes the spaces before it along, and at
 * the start of a line the sign and spaces after it, so "Bonjour {first_name}," reads "Bonjour,".
 */
export function fillMessage(text: string, values: Readonly<Record<MessageVariableKey, string>>): string {
  return MESSAGE_VARIABLE_KEYS.reduce((result, key) => {
    const token = escaped(messageToken(key));
    const value = values[key];
    if (value.trim() !== '') return result.split(messageToken(key)).join(value);
    return result.replace(new RegExp(`(^|\\n)[ \\t]*${token}[ \\t]*[,;:]?[ \\t]*`, 'g'), '$1').replace(new RegExp(`[ \\t]*${token}`, 'g'), '');
  }, text);
}

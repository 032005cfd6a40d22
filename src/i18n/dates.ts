/** A day written out in the interface's language, e.g. "2 mars 2026". */
export const longDay = (at: Date | string, language: string) =>
  new Intl.DateTimeFormat(language, { day: 'numeric', month: 'long', year: 'numeric' }).format(new Date(at));

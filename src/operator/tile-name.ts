/** The parts of an operator a name is made of. */
export interface Named {
  first_name: string;
  last_name?: string | null;
}

const FIRST_NAME_MAX = 10;

export function fullName(person: Named): string {
  return `${person.first_name.trim()} ${person.last_name?.trim() ?? ''}`.trim();
}

/** "Léa M.": the first name (cut at ten characters), then the initial of the last name. */
export function tileName(person: Named): string {
  const first = person.first_name.trim();
  const shown = [...first].length > FIRST_NAME_MAX ? `${[...first].slice(0, FIRST_NAME_MAX).join('')}…` : first;
  const initial = person.last_name?.match(/[\p{L}\p{N}]/u)?.[0];
  return initial ? `${shown} ${initial.toUpperCase()}.` : shown;
}

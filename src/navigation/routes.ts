import {
  frenchAliases, routePatterns, screenWords, segmentTemplates, settingsSectionWords,
  type FixedFields, type ScreenId,
} from './route-table.ts';

export type RouteValue = string | true | { [field: string]: string };
export interface Route {
  screen: ScreenId;
  [field: string]: RouteValue | undefined;
}

type Part =
  | { type: 'literal'; word: string }
  | { type: 'id' | 'text' | 'date' | 'closure'; field: string }
  | { type: 'words'; field: string; pairs: readonly (readonly [value: string, word: string])[] }
  | { type: 'pair'; field: string; kinds: readonly (readonly [value: string, word: string])[] };

interface Pattern {
  parts: Part[];
  fixed: FixedFields;
  keys: Set<string>;
}

const hyphenPairs = (words: readonly string[]) => words.map((word) => [word.replace(/-/g, '_'), word] as const);
const pairCodecs: Record<string, readonly (readonly [string, string])[]> = {
  booking: [['ORDER', 'order'], ['EVENT', 'event']],
  member: [['user', 'user'], ['invitation', 'invitation']],
  target: hyphenPairs(['product', 'variant', 'category', 'brand']),
};
const namedWordLists: Record<string, readonly (readonly [string, string])[]> = {
  section: Object.entries(settingsSectionWords),
  template: segmentTemplates.map((value) => [value, value.replace(/_/g, '-')] as const),
};

function compilePart(text: string): Part {
  const variable = /^\{(\w+)(?::(.+))?\}$/.exec(text);
  if (!variable) return { type: 'literal', word: text };
  const [, field, codec] = variable as unknown as [string, string, string | undefined];
  if (!codec) return { type: 'id', field };
  if (codec === 'text' || codec === 'date' || codec === 'closure') return { type: codec, field };
  if (pairCodecs[codec]) return { type: 'pair', field, kinds: pairCodecs[codec] };
  return { type: 'words', field, pairs: namedWordLists[codec] ?? hyphenPairs(codec.split('|')) };
}

const patterns = Object.fromEntries(
  (Object.entries(routePatterns) as [ScreenId, (typeof routePatterns)[ScreenId]][]).map(([screen, rows]) => [
    screen,
    rows.map(([text, fixed = {}]): Pattern => {
      const parts = text === '' ? [] : text.split('/').map(compilePart);
      const variables = parts.flatMap((part) => (part.type === 'literal' ? [] : [part.field]));
      return { parts, fixed, keys: new Set([...Object.keys(fixed), ...variables]) };
    }),
  ]),
) as Record<ScreenId, Pattern[]>;

const screenOfWord = new Map(Object.entries(screenWords).map(([screen, word]) => [word as string, screen as ScreenId]));

/** Words of any pattern: never read as a record id. */
const literalWords = new Set(
  Object.values(patterns).flatMap((list) => list.flatMap((pattern) => pattern.parts.flatMap((part) => (part.type === 'literal' ? [part.word] : [])))),
);

const alias = (segment: string) => frenchAliases[segment] ?? segment;
const DAY = /^\d{4}-\d{2}-\d{2}$/;
const CLOSURE_NUMBER = /^[1-9]\d*$/;
const PERIODS = ['daily', 'monthly', 'yearly'];

function decode(segment: string): string | null {
  try {
    return decodeURIComponent(segment);
  } catch {
    return null;
  }
}

/** How many segments a part takes and what it reads from them; null when they do not fit. */
function readPart(part: Part, segments: string[], at: number): { used: number; value?: RouteValue } | null {
  const raw = segments[at];
  if (raw === undefined) return null;
  const word = alias(raw);
  switch (part.type) {
    case 'literal':
      return word === part.word ? { used: 1 } : null;
    case 'id': {
      // Ids are percent-encoded when written, so an id holding `/`, `?`, `#` or `%` comes back whole.
      const id = decode(raw);
      return id && !literalWords.has(word) ? { used: 1, value: id } : null;
    }
    case 'text': {
      const text = decode(raw);
      return text ? { used: 1, value: text } : null;
    }
    case 'date':
      return DAY.test(raw) ? { used: 1, value: raw } : null;
    case 'words': {
      const pair = part.pairs.find(([, candidate]) => candidate === word);
      return pair ? { used: 1, value: pair[0] } : null;
    }
    case 'closure': {
      const number = segments[at + 1];
      if (!PERIODS.includes(word) || number === undefined || !CLOSURE_NUMBER.test(number)) return null;
      return { used: 2, value: { periodType: word, closureNumber: number } };
    }
    case 'pair': {
      const kind = part.kinds.find(([, candidate]) => candidate === word);
      const id = segments[at + 1] === undefined ? null : decode(segments[at + 1]!);
      return kind && id ? { used: 2, value: { kind: kind[0], id } } : null;
    }
  }
}

function writePart(part: Part, route: Route): string | null {
  if (part.type === 'literal') return part.word;
  const value = route[part.field];
  switch (part.type) {
    case 'id':
    case 'text':
      return typeof value === 'string' ? encodeURIComponent(value) : null;
    case 'date':
      return typeof value === 'string' && DAY.test(value) ? value : null;
    case 'words':
      return part.pairs.find(([candidate]) => candidate === value)?.[1] ?? null;
    case 'closure':
      return typeof value === 'object' && PERIODS.includes(value.periodType ?? '') && CLOSURE_NUMBER.test(value.closureNumber ?? '')
        ? `${value.periodType}/${value.closureNumber}`
        : null;
    case 'pair': {
      if (typeof value !== 'object' || !value.id) return null;
      const word = part.kinds.find(([candidate]) => candidate === value.kind)?.[1];
      return word ? `${word}/${encodeURIComponent(value.id)}` : null;
    }
  }
}

const present = (value: RouteValue | undefined) => value !== undefined && value !== '';

/** The fragment of a route: the first pattern of its screen that carries exactly its fields. */
export function formatRoute(route: Route): string {
  const fields = Object.keys(route).filter((key) => key !== 'screen' && present(route[key]));
  const base = `#/${screenWords[route.screen]}`;
  for (const pattern of patterns[route.screen]) {
    if (pattern.keys.size !== fields.length || !fields.every((field) => pattern.keys.has(field))) continue;
    if (!Object.entries(pattern.fixed).every(([field, value]) => route[field] === value)) continue;
    const written = pattern.parts.map((part) => writePart(part, route));
    if (written.some((segment) => segment === null)) continue;
    return [base, ...written].join('/');
  }
  return base;
}

/** Older addresses still reach their page: `prices/...` and the customers' price groups. */
function mendLegacy(segments: string[]): string[] {
  if (segments[0] === 'prices') return ['settings', 'pricing', ...segments.slice(1)];
  if (alias(segments[0] ?? '') === 'customers' && segments.length === 2 && segments[1] === 'price-groups') return ['settings', 'pricing', 'groups'];
  return segments;
}

/** The route of a fragment's path (without its query), or null when none of its screen's patterns fits. */
export function parseRoute(path: string): Route | null {
  const segments = mendLegacy(path.replace(/^#/, '').split('/').filter((segment) => segment !== ''));
  const screen = screenOfWord.get(alias(segments[0] ?? ''));
  if (!screen) return null;
  const rest = segments.slice(1);
  for (const pattern of patterns[screen]) {
    const route: Route = { screen, ...pattern.fixed };
    let at = 0;
    let fits = true;
    for (const part of pattern.parts) {
      const read = readPart(part, rest, at);
      if (!read) {
        fits = false;
        break;
      }
      at += read.used;
      if (part.type !== 'literal') route[part.field] = read.value;
    }
    if (fits && at === rest.length) return route;
  }
  return null;
}

export type Query = Record<string, string>;

/** The query after `?`: pairs with an empty or undecodable side, and repeats, are left out. */
export function parseQuery(text: string): Query {
  const query: Query = {};
  for (const pair of text.split('&')) {
    const equals = pair.indexOf('=');
    if (equals < 0) continue;
    const key = decode(pair.slice(0, equals));
    const value = decode(pair.slice(equals + 1));
    if (!key || !value || key in query) continue;
    query[key] = value;
  }
  return query;
}

const encodeQueryPart = (text: string) => encodeURIComponent(text).replace(/%3A/gi, ':').replace(/%2C/gi, ',');

export function formatQuery(query: Query): string {
  const pairs = Object.entries(query)
    .filter(([key, value]) => key !== '' && value !== '')
    .map(([key, value]) => `${encodeQueryPart(key)}=${encodeQueryPart(value)}`);
  return pairs.length > 0 ? `?${pairs.join('&')}` : '';
}

/** A whole fragment: route and query. The record stack `s` is never kept on the till. */
export function parseFragment(fragment: string): { route: Route | null; query: Query } {
  const mark = fragment.indexOf('?');
  const route = parseRoute(mark < 0 ? fragment : fragment.slice(0, mark));
  const query = mark < 0 ? {} : parseQuery(fragment.slice(mark + 1));
  if (!route || route.screen === 'caisse') delete query.s;
  return { route, query };
}

export function formatFragment(route: Route, query: Query = {}): string {
  const kept = { ...query };
  if (route.screen === 'caisse') delete kept.s;
  return formatRoute(route) + formatQuery(kept);
}

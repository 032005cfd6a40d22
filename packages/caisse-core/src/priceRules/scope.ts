// Which articles a rule reaches. Seven input forms all come down to the whole catalogue or a set
// of targets, each with an optional exclusion set; classification ids become the leaf sets under
// them when a version is compiled, so matching a line is a few set lookups.

import { isPlainObject } from './shape.ts';
export interface TargetSet {
  readonly productIds?: readonly string[];
  readonly variantIds?: readonly string[];
  readonly gpcCategoryIds?: readonly number[];
  readonly brandIds?: readonly string[];
}

export type ScopeInput =
  | { readonly kind: 'catalogue'; readonly exclude?: TargetSet }
  | { readonly kind: 'targets'; readonly include: TargetSet; readonly exclude?: TargetSet }
  | { readonly kind: 'all'; readonly exceptProductIds?: readonly string[] }
  | { readonly kind: 'products'; readonly productIds: readonly string[] }
  | { readonly kind: 'variants'; readonly variantIds: readonly string[]; readonly exceptProductIds?: readonly string[] }
  | { readonly kind: 'categories'; readonly gpcCategoryIds: readonly number[]; readonly exceptProductIds?: readonly string[] }
  | { readonly kind: 'brands'; readonly brandIds: readonly string[]; readonly exceptProductIds?: readonly string[] };

export type NormalisedScope =
  | { readonly kind: 'catalogue'; readonly exclude?: TargetSet }
  | { readonly kind: 'targets'; readonly include: TargetSet; readonly exclude?: TargetSet };

export interface CompiledTargetSet {
  readonly productIds: readonly string[];
  readonly variantIds: readonly string[];
  readonly leafIds: readonly number[];
  readonly brandIds: readonly string[];
}

export interface CompiledScope {
  readonly all: boolean;
  readonly include: CompiledTargetSet;
  readonly exclude: CompiledTargetSet;
}

/** A classification id to the ids of the leaves under it (itself when it is a leaf). */
export type LeafResolver = (gpcCategoryId: number) => readonly number[];

export const MAX_TARGETS_PER_SIDE = 500;

const TEXT_LISTS = ['productIds', 'variantIds', 'brandIds'] as const;
const SET_KEYS = new Set<string>([...TEXT_LISTS, 'gpcCategoryIds']);

const FORM_FIELDS: Record<ScopeInput['kind'], { required: readonly string[]; optional: readonly string[] }> = {
  catalogue: { required: [], optional: ['exclude'] },
  targets: { required: ['include'], optional: ['exclude'] },
  all: { required: [], optional: ['exceptProductIds'] },
  products: { required: ['productIds'], optional: [] },
  variants: { required: ['variantIds'], optional: ['exceptProductIds'] },
  categories: { required: ['gpcCategoryIds'], optional: ['exceptProductIds'] },
  brands: { required: ['brandIds'], optional: ['exceptProductIds'] },
};

const isIdText = (value: unknown): value is string => typeof value === 'string' && value.trim() !== '';
const isPositiveInteger = (value: unknown): value is number => Number.isSafeInteger(value) && (value as number) > 0;

function listIssue(list: unknown, isId: (value: unknown) => boolean, allowEmpty: boolean): string | null {
  if (!Array.isArray(list) || !list.every(isId)) return 'ids must be a list of ids';
  if (list.length > MAX_TARGETS_PER_SIDE) return `at most ${MAX_TARGETS_PER_SIDE} targets on one side`;
  if (list.length === 0 && !allowEmpty) return 'a side of a scope names at least one target';
  return null;
}

function targetSetIssue(value: unknown): string | null {
  if (!isPlainObject(value) || Object.keys(value).some((key) => !SET_KEYS.has(key))) return 'a side of a scope is a target set';
  let total = 0;
  for (const key of SET_KEYS) {
    if (value[key] === undefined) continue;
    const issue = listIssue(value[key], key === 'gpcCategoryIds' ? isPositiveInteger : isIdText, false);
    if (issue) return issue;
    total += new Set(value[key] as unknown[]).size;
  }
  if (total === 0) return 'a side of a scope names at least one target';
  if (total > MAX_TARGETS_PER_SIDE) return `at most ${MAX_TARGETS_PER_SIDE} targets on one side`;
  return null;
}

/** The first rule a scope breaks, as its text, or null when it is one of the seven forms done right. */
export function scopeIssue(scope: unknown): string | null {
  if (!isPlainObject(scope) || typeof scope.kind !== 'string' || !Object.hasOwn(FORM_FIELDS, scope.kind)) return 'unknown scope';
  const form = FORM_FIELDS[scope.kind as ScopeInput['kind']];
  const known = new Set(['kind', ...form.required, ...form.optional]);
  if (Object.keys(scope).some((key) => !known.has(key))) return 'unknown scope field';
  for (const field of [...form.required, ...form.optional]) {
    const value = scope[field];
    if (value === undefined) {
      if (form.required.includes(field)) return 'a side of a scope names at least one target';
      continue;
    }
    const issue =
      field === 'include' || field === 'exclude'
        ? targetSetIssue(value)
        : listIssue(value, field === 'gpcCategoryIds' ? isPositiveInteger : isIdText, field === 'exceptProductIds');
    if (issue) return issue;
  }
  return null;
}

function cleanSet(set: TargetSet | undefined): TargetSet | undefined {
  if (!set) return undefined;
  const clean: Record<string, unknown[]> = {};
  for (const key of TEXT_LISTS) {
    const ids = [...new Set((set[key] ?? []).map((id) => id.toLowerCase()))];
    if (ids.length > 0) clean[key] = ids;
  }
  const categories = [...new Set(set.gpcCategoryIds ?? [])];
  if (categories.length > 0) clean.gpcCategoryIds = categories;
  return Object.keys(clean).length > 0 ? (clean as TargetSet) : undefined;
}

const withExclusion = (exclude: TargetSet | undefined) => (exclude ? { exclude } : {});

/** Any of the seven forms as the whole catalogue or a target set, ids in lower case, duplicates gone. */
export function normaliseScope(scope: ScopeInput): NormalisedScope {
  const except = 'exceptProductIds' in scope ? cleanSet({ productIds: scope.exceptProductIds ?? [] }) : undefined;
  switch (scope.kind) {
    case 'catalogue':
      return { kind: 'catalogue', ...withExclusion(cleanSet(scope.exclude)) };
    case 'all':
      return { kind: 'catalogue', ...withExclusion(except) };
    case 'targets':
      return { kind: 'targets', include: cleanSet(scope.include)!, ...withExclusion(cleanSet(scope.exclude)) };
    case 'products':
      return { kind: 'targets', include: cleanSet({ productIds: scope.productIds })! };
    case 'variants':
      return { kind: 'targets', include: cleanSet({ variantIds: scope.variantIds })!, ...withExclusion(except) };
    case 'categories':
      return { kind: 'targets', include: cleanSet({ gpcCategoryIds: scope.gpcCategoryIds })!, ...withExclusion(except) };
    case 'brands':
      return { kind: 'targets', include: cleanSet({ brandIds: scope.brandIds })!, ...withExclusion(except) };
  }
}

function compileSet(set: TargetSet | undefined, leavesOf: LeafResolver): CompiledTargetSet {
  const leafIds = new Set<number>();
  for (const id of set?.gpcCategoryIds ?? []) for (const leaf of leavesOf(id)) leafIds.add(leaf);
  return {
    productIds: [...(set?.productIds ?? [])],
    variantIds: [...(set?.variantIds ?? [])],
    leafIds: [...leafIds].sort((a, b) => a - b),
    brandIds: [...(set?.brandIds ?? [])],
  };
}

export function compileScope(scope: NormalisedScope, leavesOf: LeafResolver): CompiledScope {
  return {
    all: scope.kind === 'catalogue',
    include: compileSet(scope.kind === 'targets' ? scope.include : undefined, leavesOf),
    exclude: compileSet(scope.exclude, leavesOf),
  };
}

/** What a line is, as a scope sees it. */
export interface ScopedArticle {
  readonly productId: string | null;
  readonly variantId: string | null;
  readonly gpcCategoryId: number | null;
  readonly brandId: string | null;
}

/**
 * A compiled scope as one set of tagged keys per side (`p:` article, `v:` size, `l:` leaf,
 * `b:` brand), null for an empty side: matching a line is at most four lookups per side.
 */
export interface PreparedScope {
  readonly all: boolean;
  readonly include: ReadonlySet<string> | null;
  readonly exclude: ReadonlySet<string> | null;
}

function keysOfSet(set: CompiledTargetSet): ReadonlySet<string> | null {
  const keys = new Set<string>();
  for (const id of set.productIds) keys.add(`p:${id}`);
  for (const id of set.variantIds) keys.add(`v:${id}`);
  for (const id of set.leafIds) keys.add(`l:${id}`);
  for (const id of set.brandIds) keys.add(`b:${id}`);
  return keys.size > 0 ? keys : null;
}

// A rulebook is read once and evaluated on every ticket change: its scopes are prepared once.
const preparedScopes = new WeakMap<CompiledScope, PreparedScope>();

export function prepareScope(scope: CompiledScope): PreparedScope {
  let prepared = preparedScopes.get(scope);
  if (!prepared) {
    prepared = { all: scope.all, include: keysOfSet(scope.include), exclude: keysOfSet(scope.exclude) };
    preparedScopes.set(scope, prepared);
  }
  return prepared;
}

/** The tagged keys a line is known by, in lower case as scopes hold them. */
export function articleKeys(article: ScopedArticle): readonly string[] {
  const keys: string[] = [];
  if (article.productId !== null) keys.push(`p:${article.productId.toLowerCase()}`);
  if (article.variantId !== null) keys.push(`v:${article.variantId.toLowerCase()}`);
  if (article.gpcCategoryId !== null) keys.push(`l:${article.gpcCategoryId}`);
  if (article.brandId !== null) keys.push(`b:${article.brandId.toLowerCase()}`);
  return keys;
}

// A plain loop: this runs for every version on every line, where a callback per call shows.
function hasAny(set: ReadonlySet<string> | null, keys: readonly string[]): boolean {
  if (set === null) return false;
  for (const key of keys) if (set.has(key)) return true;
  return false;
}

/** Out when an exclusion matches; else in for the whole catalogue or when an inclusion matches. */
export function preparedScopeContains(scope: PreparedScope, keys: readonly string[]): boolean {
  if (hasAny(scope.exclude, keys)) return false;
  return scope.all || hasAny(scope.include, keys);
}

export function scopeContains(scope: CompiledScope, article: ScopedArticle): boolean {
  return preparedScopeContains(prepareScope(scope), articleKeys(article));
}

/** A classification tree (a flat list of nodes with their paths) as a leaf resolver. */
export function leafResolverOf(nodes: readonly { readonly id: number; readonly path: string; readonly is_leaf: boolean }[]): LeafResolver {
  const byId = new Map(nodes.map((node) => [node.id, node]));
  const leaves = nodes.filter((node) => node.is_leaf);
  const cache = new Map<number, readonly number[]>();
  return (id) => {
    const cached = cache.get(id);
    if (cached) return cached;
    const node = byId.get(id);
    // An id the tree does not know still names itself: an article classified there matches.
    const found = node
      ? leaves.filter((leaf) => leaf.path === node.path || leaf.path.startsWith(`${node.path} > `)).map((leaf) => leaf.id)
      : [id];
    cache.set(id, found);
    return found;
  };
}

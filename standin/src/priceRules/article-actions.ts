// Putting one article into or out of a rule's scope, as the article page does in one step.

import { compileScope, MAX_TARGETS_PER_SIDE, scopeContains, type LeafResolver, type NormalisedScope, type TargetSet } from '@tarvo/caisse-core';
import { ApiError } from '../http/errors.ts';
import type { ArticleFacts } from './articles.ts';

export const ARTICLE_ACTIONS = ['apply', 'exclude', 'remove', 'reinclude'] as const;
export type ArticleAction = (typeof ARTICLE_ACTIONS)[number];

export const isArticleAction = (word: string): word is ArticleAction => (ARTICLE_ACTIONS as readonly string[]).includes(word);

const size = (set: TargetSet | undefined) =>
  (set?.productIds?.length ?? 0) + (set?.variantIds?.length ?? 0) + (set?.gpcCategoryIds?.length ?? 0) + (set?.brandIds?.length ?? 0);

function withProducts(set: TargetSet | undefined, change: (ids: string[]) => string[]): TargetSet | undefined {
  const { productIds, ...rest } = set ?? {};
  const changed = change([...(productIds ?? [])]);
  const next = changed.length > 0 ? { ...rest, productIds: changed } : rest;
  return size(next) > 0 ? next : undefined;
}

const adding = (id: string) => (ids: string[]) => (ids.includes(id) ? ids : [...ids, id]);
const dropping = (id: string) => (ids: string[]) => ids.filter((other) => other !== id);

function rebuilt(scope: NormalisedScope, include: TargetSet | undefined, exclude: TargetSet | undefined): NormalisedScope {
  if (size(exclude) > MAX_TARGETS_PER_SIDE || size(include) > MAX_TARGETS_PER_SIDE) throw new ApiError(409, 'PRICE_RULE_SCOPE_FULL');
  if (scope.kind === 'catalogue') return { kind: 'catalogue', ...(exclude ? { exclude } : {}) };
  if (!include) throw new ApiError(409, 'PRICE_RULE_SCOPE_EMPTY');
  return { kind: 'targets', include, ...(exclude ? { exclude } : {}) };
}

/** Whether the scope's exclusions reach the article through its classification or brand. */
function excludedThroughGroup(scope: NormalisedScope, article: ArticleFacts, leavesOf: LeafResolver): boolean {
  const exclusionOnly = { ...compileScope(scope, leavesOf), all: true };
  return !scopeContains(exclusionOnly, { productId: null, variantId: null, gpcCategoryId: article.gpcCategoryId, brandId: article.brandId });
}

/** The scope after the action; refusals are the codes the article page reads. */
export function scopeAfterAction(scope: NormalisedScope, action: ArticleAction, article: ArticleFacts, leavesOf: LeafResolver): NormalisedScope {
  const id = article.productId.toLowerCase();
  const include = scope.kind === 'targets' ? scope.include : undefined;
  switch (action) {
    case 'apply': {
      const next = rebuilt(scope, scope.kind === 'targets' ? withProducts(include, adding(id)) : undefined, withProducts(scope.exclude, dropping(id)));
      if (excludedThroughGroup(next, article, leavesOf)) throw new ApiError(409, 'PRICE_RULE_ARTICLE_EXCLUDED');
      return next;
    }
    case 'exclude':
      return rebuilt(scope, scope.kind === 'targets' ? withProducts(include, dropping(id)) : undefined, withProducts(scope.exclude, adding(id)));
    case 'remove':
      if (scope.kind === 'catalogue') throw new ApiError(409, 'PRICE_RULE_ACTION_INVALID', 'the rule covers the whole catalogue: exclude the article instead');
      return rebuilt(scope, withProducts(include, dropping(id)), scope.exclude);
    case 'reinclude':
      return rebuilt(scope, include, withProducts(scope.exclude, dropping(id)));
  }
}

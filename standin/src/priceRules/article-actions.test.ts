import type { NormalisedScope } from '@tarvo/caisse-core';
import { describe, expect, it } from 'vitest';
import { ApiError } from '../http/errors.ts';
import { scopeAfterAction, type ArticleAction } from './article-actions.ts';

const article = { productId: 'P1', gpcCategoryId: 42, brandId: 'Velo' };
const leaves = (id: number) => (id === 4 ? [41, 42] : [id]);
const many = (count: number) => Array.from({ length: count }, (_, index) => `x${index}`);

function outcome(scope: NormalisedScope, action: ArticleAction): NormalisedScope | string {
  try {
    return scopeAfterAction(scope, action, article, leaves);
  } catch (error) {
    if (error instanceof ApiError) return error.code;
    throw error;
  }
}

describe('article actions', () => {
  it.each<[string, NormalisedScope, ArticleAction, NormalisedScope | string]>([
    ['apply on the catalogue lifts the exclusion', { kind: 'catalogue', exclude: { productIds: ['p1', 'p2'] } }, 'apply', { kind: 'catalogue', exclude: { productIds: ['p2'] } }],
    ['apply on the catalogue drops an emptied exclusion', { kind: 'catalogue', exclude: { productIds: ['p1'] } }, 'apply', { kind: 'catalogue' }],
    ['apply is refused when a category exclusion still reaches it', { kind: 'catalogue', exclude: { productIds: ['p1'], gpcCategoryIds: [4] } }, 'apply', 'PRICE_RULE_ARTICLE_EXCLUDED'],
    ['apply twice adds once', { kind: 'targets', include: { productIds: ['p1'] } }, 'apply', { kind: 'targets', include: { productIds: ['p1'] } }],
    ['apply on a full side', { kind: 'targets', include: { productIds: many(500) } }, 'apply', 'PRICE_RULE_SCOPE_FULL'],
    ['exclude on the catalogue', { kind: 'catalogue' }, 'exclude', { kind: 'catalogue', exclude: { productIds: ['p1'] } }],
    ['exclude on a full exclusion', { kind: 'catalogue', exclude: { brandIds: many(500) } }, 'exclude', 'PRICE_RULE_SCOPE_FULL'],
    ['exclude of the only target', { kind: 'targets', include: { productIds: ['p1'] } }, 'exclude', 'PRICE_RULE_SCOPE_EMPTY'],
    ['exclude keeps the other targets', { kind: 'targets', include: { productIds: ['p1'], brandIds: ['velo'] } }, 'exclude', { kind: 'targets', include: { brandIds: ['velo'] }, exclude: { productIds: ['p1'] } }],
    ['remove from the whole catalogue', { kind: 'catalogue' }, 'remove', 'PRICE_RULE_ACTION_INVALID'],
    ['remove keeps the exclusions', { kind: 'targets', include: { productIds: ['p1', 'p2'] }, exclude: { variantIds: ['v'] } }, 'remove', { kind: 'targets', include: { productIds: ['p2'] }, exclude: { variantIds: ['v'] } }],
    ['reinclude lifts only the article', { kind: 'targets', include: { brandIds: ['velo'] }, exclude: { productIds: ['p1', 'p3'] } }, 'reinclude', { kind: 'targets', include: { brandIds: ['velo'] }, exclude: { productIds: ['p3'] } }],
  ])('%s', (_, scope, action, expected) => {
    expect(outcome(scope, action)).toEqual(expected);
  });
});

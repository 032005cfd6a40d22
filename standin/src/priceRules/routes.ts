// The price-rule endpoints of a shop: rules and their versions, lifecycle, coverage, one-step
// article actions, and the active rulebook every till prices with.

import {
  compileScope,
  isCurrencyCode,
  normaliseScope,
  parsePriceRuleInput,
  scopeContains,
  scopeIssue,
  type CurrencyCode,
  type PriceRuleInput,
  type ScopeInput,
} from '@tarvo/caisse-core';
import { ApiError } from '../http/errors.ts';
import { route, type Route, type RouteContext } from '../http/routes.ts';
import { isArticleAction, scopeAfterAction } from './article-actions.ts';
import { articleFacts, requireTargetsExist, ruleableUnits } from './articles.ts';
import { classificationLeaves } from './classification.ts';
import { activeRulebook } from './rulebook.ts';
import { createRule, deleteRule, findRule, listRules, presentRule, requireLive, reviseRule, reviseScope, setArchived, type ArchivedFilter, type StoredRule } from './store.ts';
import { pathShopOf } from '../http/permissions.ts';

const BASE = '/establishments/:establishment/price-rules';
const MANAGE = 'can_manage_price_rules' as const;
const VIEW = 'can_view_catalogue' as const;


function currencyOf(context: RouteContext, establishmentId: string): CurrencyCode {
  const row = context.services.db.prepare('SELECT currency FROM establishments WHERE id = ?').get(establishmentId) as { currency: string };
  if (!isCurrencyCode(row.currency)) throw new Error(`shop ${establishmentId} has an unknown currency ${row.currency}`);
  return row.currency;
}

function readInput(context: RouteContext, establishmentId: string, update: boolean): PriceRuleInput {
  const check = parsePriceRuleInput(context.body, currencyOf(context, establishmentId), { update });
  if (!check.ok) {
    const [first] = check.issues;
    throw new ApiError(400, 'PRICE_RULE_INVALID', `${first!.path}: ${first!.message}`, {
      fields: Object.fromEntries(check.issues.map((issue) => [issue.path, issue.message])),
    });
  }
  requireTargetsExist(context.services.db, establishmentId, normaliseScope(check.input.definition.scope));
  return check.input;
}

const ARCHIVED_FILTERS = new Set<ArchivedFilter>(['exclude', 'only', 'include']);

function archivedFilter(query: URLSearchParams): ArchivedFilter {
  const value = query.get('archived') ?? 'exclude';
  if (!ARCHIVED_FILTERS.has(value as ArchivedFilter)) throw new ApiError(400, 'INVALID_ARCHIVED_FILTER', 'exclude, only or include');
  return value as ArchivedFilter;
}

/** Runs a write on one rule of the shop, tells the tills, and answers the rule as it now reads. */
function onRule(context: RouteContext, write: (rule: StoredRule, establishmentId: string, at: string) => void) {
  const establishmentId = pathShopOf(context);
  const rule = findRule(context.services.db, establishmentId, context.params.rule!);
  write(rule, establishmentId, context.services.now().toISOString());
  // Price rules reach tills through the catalogue's change kind: the cache refreshes rules with the catalogue.
  context.changed('catalogue.changed');
  return presentRule(findRule(context.services.db, establishmentId, rule.row.id));
}

const session = { access: 'session' as const };

export const priceRuleRoutes: readonly Route[] = [
  route({
    ...session,
    method: 'GET',
    path: BASE,
    permission: VIEW,
    handle: (context) => ({ body: listRules(context.services.db, pathShopOf(context), archivedFilter(context.query)).map(presentRule) }),
  }),
  route({
    ...session,
    method: 'GET',
    path: `${BASE}/active`,
    handle: (context) => ({ body: activeRulebook(context.services.db, pathShopOf(context), context.services.now()) }),
  }),
  route({
    ...session,
    method: 'GET',
    path: `${BASE}/:rule`,
    permission: VIEW,
    handle: (context) => ({ body: presentRule(findRule(context.services.db, pathShopOf(context), context.params.rule!)) }),
  }),
  route({
    ...session,
    method: 'POST',
    path: BASE,
    permission: MANAGE,
    handle(context) {
      const establishmentId = pathShopOf(context);
      const input = readInput(context, establishmentId, false);
      const id = createRule(context.services.db, establishmentId, input, context.session!.userId, context.services.now().toISOString());
      context.changed('catalogue.changed');
      return { status: 201, body: presentRule(findRule(context.services.db, establishmentId, id)) };
    },
  }),
  route({
    ...session,
    method: 'PUT',
    path: `${BASE}/:rule`,
    permission: MANAGE,
    handle: (context) => ({
      body: onRule(context, (rule, establishmentId, at) => {
        const input = readInput(context, establishmentId, true);
        reviseRule(context.services.db, rule, input, input.expected_version_id!, context.session!.userId, at);
      }),
    }),
  }),
  route({
    ...session,
    method: 'POST',
    path: `${BASE}/coverage`,
    permission: MANAGE,
    handle(context) {
      const establishmentId = pathShopOf(context);
      const scope = (context.body as { scope?: unknown } | undefined)?.scope;
      const issue = scopeIssue(scope);
      if (issue) throw new ApiError(400, 'PRICE_RULE_INVALID', `scope: ${issue}`);
      const compiled = compileScope(normaliseScope(scope as ScopeInput), classificationLeaves);
      const reached = ruleableUnits(context.services.db, establishmentId).filter((unit) => scopeContains(compiled, unit));
      return { body: { article_count: new Set(reached.map((unit) => unit.productId)).size, variant_count: reached.filter((unit) => unit.variantId !== null).length } };
    },
  }),
  route({
    ...session,
    method: 'POST',
    path: `${BASE}/:rule/articles/:product/:action`,
    permission: MANAGE,
    handle(context) {
      const action = context.params.action!;
      if (!isArticleAction(action)) throw new ApiError(400, 'PRICE_RULE_ACTION_INVALID', 'apply, exclude, remove or reinclude');
      return {
        body: onRule(context, (rule, establishmentId, at) => {
          requireLive(rule);
          const definition = JSON.parse(rule.current.definition) as { scope?: unknown };
          if (scopeIssue(definition.scope) !== null) throw new ApiError(409, 'PRICE_RULE_INVALID', 'the rule’s scope cannot be read');
          const db = context.services.db;
          const article = articleFacts(db, establishmentId, context.params.product!);
          const scope = scopeAfterAction(normaliseScope(definition.scope as ScopeInput), action, article, classificationLeaves);
          reviseScope(db, rule, scope, context.session!.userId, at);
        }),
      };
    },
  }),
  route({
    ...session,
    method: 'POST',
    path: `${BASE}/:rule/archive`,
    permission: MANAGE,
    handle: (context) => ({ body: onRule(context, (rule, _, at) => setArchived(context.services.db, rule, rule.row.archived_at ?? at)) }),
  }),
  route({
    ...session,
    method: 'POST',
    path: `${BASE}/:rule/restore`,
    permission: MANAGE,
    handle: (context) => ({ body: onRule(context, (rule) => setArchived(context.services.db, rule, null)) }),
  }),
  route({
    ...session,
    method: 'DELETE',
    path: `${BASE}/:rule`,
    permission: MANAGE,
    handle(context) {
      const rule = findRule(context.services.db, pathShopOf(context), context.params.rule!);
      deleteRule(context.services.db, rule);
      context.changed('catalogue.changed');
      return { status: 204 };
    },
  }),
];

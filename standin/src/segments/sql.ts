// A segment's rule as SQL over the shop's customers. Every field and operator comes from the
// fixed tables below; the rule's values only ever travel as bound parameters.

import type { SegmentCondition, SegmentDefinition, SegmentField, SegmentItem } from '@tarvo/caisse-core';

export interface Fragment {
  sql: string;
  params: unknown[];
}

/** The customer row is `c` (a `records` row of the customers family); `now` dates the periods. */
export interface EvaluationContext {
  now: Date;
}

const data = (path: string) => `json_extract(c.data, '$.${path}')`;
const SALES = 'sales s WHERE s.establishment_id = c.establishment_id AND s.customer_id = c.id';

/** The moment `months` months before now, as the sales' ISO times compare. */
export function monthsBefore(now: Date, months: number): string {
  const at = new Date(now);
  at.setUTCMonth(at.getUTCMonth() - months);
  return at.toISOString();
}

/** `%`, `_` and `\` stand for themselves in a LIKE pattern written with `ESCAPE '\'`. */
export const likeLiteral = (text: string) => text.replace(/[\\%_]/g, (character) => `\\${character}`);

const COMPARISONS: Record<string, string> = { at_least: '>=', at_most: '<=', equals: '=' };

function compared(expression: Fragment, condition: SegmentCondition): Fragment {
  return { sql: `(${expression.sql}) ${COMPARISONS[condition.operator!]} ?`, params: [...expression.params, condition.value] };
}

const periodOf = (condition: SegmentCondition, context: EvaluationContext): Fragment =>
  condition.params?.months === undefined ? { sql: '', params: [] } : { sql: ' AND s.created_at >= ?', params: [monthsBefore(context.now, condition.params.months)] };

function truth(expression: string, condition: SegmentCondition): Fragment {
  return { sql: condition.operator === 'is_false' ? `NOT (${expression})` : `(${expression})`, params: [] };
}

function choice(expression: string, condition: SegmentCondition): Fragment {
  return { sql: `${expression} ${condition.operator === 'is_not' ? 'IS NOT' : 'IS'} ?`, params: [condition.value] };
}

const TEXT_PATTERNS: Record<string, (value: string) => string> = {
  starts_with: (value) => `${likeLiteral(value)}%`,
  contains: (value) => `%${likeLiteral(value)}%`,
  ends_with: (value) => `%${likeLiteral(value)}`,
};

function textMatch(expression: string, condition: SegmentCondition): Fragment {
  const value = condition.value as string;
  const pattern = TEXT_PATTERNS[condition.operator!];
  if (pattern) return { sql: `${expression} LIKE ? ESCAPE '\\'`, params: [pattern(value)] };
  if (condition.operator === 'not_equals') return { sql: `lower(coalesce(${expression}, '')) <> lower(?)`, params: [value] };
  return { sql: `lower(${expression}) = lower(?)`, params: [value] };
}

const filled = (path: string) => `coalesce(${data(path)}, '') <> ''`;
const consent = (path: string) => `CASE ${data(path)} WHEN 1 THEN 'given' WHEN 0 THEN 'refused' ELSE 'never_asked' END`;
const customerType = `coalesce(nullif(${data('customer_type')}, ''), CASE WHEN ${filled('company_name')} THEN 'company' ELSE 'individual' END)`;

type FieldSql = (condition: SegmentCondition, context: EvaluationContext) => Fragment;

/** How each field is read here; a field missing from this table cannot be evaluated by this service. */
export const FIELD_SQL: Partial<Record<SegmentField, FieldSql>> = {
  purchased_within: (condition, context) => {
    const period = periodOf(condition, context);
    return { sql: `EXISTS (SELECT 1 FROM ${SALES}${period.sql})`, params: period.params };
  },
  // Customers who bought before, and nothing since.
  no_purchase_for: (condition, context) => {
    const period = periodOf(condition, context);
    return { sql: `EXISTS (SELECT 1 FROM ${SALES}) AND NOT EXISTS (SELECT 1 FROM ${SALES}${period.sql})`, params: period.params };
  },
  first_purchase_within: (condition, context) => ({
    sql: `(SELECT min(s.created_at) FROM ${SALES}) >= ?`,
    params: [monthsBefore(context.now, condition.params!.months!)],
  }),
  bought_category_within: (condition, context) => {
    const period = periodOf(condition, context);
    return {
      sql: `EXISTS (SELECT 1 FROM sale_lines l JOIN products p ON p.id = l.product_id JOIN ${SALES} AND s.id = l.sale_id${period.sql} AND p.category_code = ?)`,
      params: [...period.params, condition.params!.category],
    };
  },
  purchase_count: (condition, context) => {
    const period = periodOf(condition, context);
    return compared({ sql: `SELECT count(*) FROM ${SALES}${period.sql}`, params: period.params }, condition);
  },
  spent: (condition, context) => {
    const period = periodOf(condition, context);
    return compared({ sql: `SELECT coalesce(sum(s.total_ttc_cents), 0) FROM ${SALES}${period.sql}`, params: period.params }, condition);
  },
  customer_type: (condition) => choice(customerType, condition),
  tag: (condition) => ({
    sql: `${condition.operator === 'is_not' ? 'NOT ' : ''}EXISTS (SELECT 1 FROM json_each(c.data, '$.tags') t WHERE t.value = ?)`,
    params: [condition.value],
  }),
  customer_group: (condition) => {
    const ids = condition.value as string[];
    return {
      sql: `coalesce(${data('customer_group_id')}, 'none') ${condition.operator === 'is_not' ? 'NOT IN' : 'IN'} (${ids.map(() => '?').join(', ')})`,
      params: ids,
    };
  },
  locale: (condition) => choice(data('locale'), condition),
  postal_code: (condition) => textMatch(data('billing_address.postal_code'), condition),
  city: (condition) => textMatch(data('billing_address.city'), condition),
  country: (condition) => choice(`upper(${data('billing_address.country_code')})`, condition),
  has_email: (condition) => truth(filled('email'), condition),
  email: (condition) => textMatch(data('email'), condition),
  has_mobile: (condition) => truth(filled('phone'), condition),
  email_consent: (condition) => choice(consent('email_consent'), condition),
  sms_consent: (condition) => choice(consent('sms_consent'), condition),
};

function itemSql(item: SegmentItem, context: EvaluationContext): Fragment {
  if (item.kind === 'group') return joined(item.match, item.items, context);
  const fragment = FIELD_SQL[item.field]!(item, context);
  return { sql: `(${fragment.sql})`, params: fragment.params };
}

function joined(match: SegmentDefinition['match'], items: readonly SegmentItem[], context: EvaluationContext): Fragment {
  const parts = items.map((item) => itemSql(item, context));
  return { sql: `(${parts.map((part) => part.sql).join(match === 'all' ? ' AND ' : ' OR ')})`, params: parts.flatMap((part) => part.params) };
}

/** The WHERE clause of a checked definition whose fields this service can all evaluate. */
export const definitionSql = (definition: SegmentDefinition, context: EvaluationContext): Fragment => joined(definition.match, definition.items, context);

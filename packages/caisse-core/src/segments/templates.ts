import type { SegmentDefinition } from './definition.ts';

/** Creation shortcuts; each is named by `segments.template.<id>.name`. */
export const SEGMENT_TEMPLATES = {
  inactive_18_months: { match: 'all', items: [{ kind: 'condition', field: 'no_purchase_for', params: { months: 18 } }] },
  recent_buyers: { match: 'all', items: [{ kind: 'condition', field: 'purchased_within', params: { months: 3 } }] },
  best_customers: { match: 'all', items: [{ kind: 'condition', field: 'purchase_count', operator: 'at_least', value: 5, params: { months: 12 } }] },
  new_customers: { match: 'all', items: [{ kind: 'condition', field: 'first_purchase_within', params: { months: 3 } }] },
  quotes_to_follow_up: { match: 'all', items: [{ kind: 'condition', field: 'open_quote', operator: 'is_true' }] },
  never_asked_email: { match: 'all', items: [{ kind: 'condition', field: 'email_consent', operator: 'is', value: 'never_asked' }] },
} as const satisfies Record<string, SegmentDefinition>;

export type SegmentTemplateId = keyof typeof SEGMENT_TEMPLATES;
export const SEGMENT_TEMPLATE_IDS = Object.keys(SEGMENT_TEMPLATES) as SegmentTemplateId[];
export const isSegmentTemplateId = (id: unknown): id is SegmentTemplateId => typeof id === 'string' && Object.hasOwn(SEGMENT_TEMPLATES, id);

/** A fresh, editable copy of a template's rule. */
export const segmentTemplateDefinition = (id: SegmentTemplateId): SegmentDefinition => JSON.parse(JSON.stringify(SEGMENT_TEMPLATES[id])) as SegmentDefinition;

// Older stored rules name a condition and its parameters (`{condition, params}`); they are read
// into today's conditions so that stored segments keep working.

type Item = Record<string, unknown>;

interface LegacyMapping {
  field: string;
  operator?: string;
  /** The parameter that becomes the condition's value. */
  valueFrom?: string;
  /** Parameters copied as they are. */
  params?: readonly string[];
}

const withinMonths = (field: string): LegacyMapping => ({ field, params: ['months'] });

const LEGACY: Record<string, LegacyMapping> = {
  purchased_within: withinMonths('purchased_within'),
  no_purchase_for: withinMonths('no_purchase_for'),
  first_purchase_within: withinMonths('first_purchase_within'),
  bought_category_within: { field: 'bought_category_within', params: ['category', 'months'] },
  spent_at_least: { field: 'spent', operator: 'at_least', valueFrom: 'amount', params: ['months'] },
  purchases_at_least: { field: 'purchase_count', operator: 'at_least', valueFrom: 'count', params: ['months'] },
  open_quote: { field: 'open_quote', operator: 'is_true' },
  has_email: { field: 'has_email', operator: 'is_true' },
  has_mobile: { field: 'has_mobile', operator: 'is_true' },
  customer_type: { field: 'customer_type', operator: 'is', valueFrom: 'type' },
  has_tag: { field: 'tag', operator: 'is', valueFrom: 'tag' },
  email_consent: { field: 'email_consent', operator: 'is', valueFrom: 'state' },
  sms_consent: { field: 'sms_consent', operator: 'is', valueFrom: 'state' },
};

const isRecord = (value: unknown): value is Item => typeof value === 'object' && value !== null && !Array.isArray(value);

/** `{condition, params}` as a condition; an unknown name is a bare condition on that field. */
function readLegacyCondition(item: Item): Item {
  const name = String(item.condition);
  const given = isRecord(item.params) ? item.params : {};
  const mapping = LEGACY[name];
  const condition: Item = { kind: 'condition', field: mapping?.field ?? name };
  if (mapping?.operator) condition.operator = mapping.operator;
  const params: Item = {};
  const legacy: Item = {};
  for (const [key, value] of Object.entries(given)) {
    if (key === mapping?.valueFrom) condition.value = value;
    else if (mapping?.params?.includes(key)) params[key] = value;
    else legacy[key] = value;
  }
  if (Object.keys(params).length > 0) condition.params = params;
  if (Object.keys(legacy).length > 0) condition.legacy_params = legacy;
  return condition;
}

const isLegacy = (item: unknown): item is Item => isRecord(item) && 'condition' in item && !('kind' in item);

function readItem(item: unknown): unknown {
  if (isLegacy(item)) return readLegacyCondition(item);
  if (isRecord(item) && item.kind === 'group' && Array.isArray(item.items)) return { ...item, items: item.items.map(readItem) };
  return item;
}

/** A stored definition with its older items read as conditions; anything else is left for validation. */
export function readLegacyDefinition(raw: unknown): unknown {
  if (!isRecord(raw) || !Array.isArray(raw.items)) return raw;
  return { ...raw, items: raw.items.map(readItem) };
}

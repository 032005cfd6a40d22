import { schemeDisplayName } from '@tarvo/caisse-core';
import type { BreakdownAxis, BreakdownRow } from './stats.service.ts';

type Translate = (key: string, options?: Record<string, unknown>) => string;

/** A breakdown row's name: its label, or what the lines outside any group are called on that axis. */
export function breakdownRowLabel(row: Pick<BreakdownRow, 'kind' | 'label'>, axis: BreakdownAxis, t: Translate): string {
  if (row.kind === 'non_article') return t('stats.breakdown_non_article');
  if (row.kind === 'unclassified') return t(axis === 'brand' ? 'stats.breakdown_no_brand' : 'stats.breakdown_unclassified');
  return row.label;
}

// The terminal's card payments read as the terminal, as on the customer display.
const methodKey = (method: string) => `customerDisplay.pay_method_${method === 'card_stripe' ? 'terminal' : method}`;

/** A payment method's name, the raw method when the till has none for it. */
export const paymentMethodLabel = (method: string, t: Translate): string => t(methodKey(method), { defaultValue: method });

/** A scheme's display name under its method, else its slug. */
export const paymentSchemeLabel = (method: string, slug: string): string => schemeDisplayName(method, slug) ?? slug;

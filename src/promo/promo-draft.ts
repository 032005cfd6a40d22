import { isValidPromoCodeName, normalisePromoCodeName } from '@tarvo/caisse-core';
import { parseMoney } from '../money';
import { readNumeric } from '../components/numeric-text';
import type { PromoCodeDraftBody } from './promo-codes.api.ts';

/** The creation form as typed: texts, each read when the code is saved. */
export interface PromoDraft {
  code: string;
  description: string;
  kind: 'percent' | 'amount';
  value: string;
  minCart: string;
  maxUses: string;
  validFrom: string;
  validUntil: string;
}

export const blankPromoDraft = (today: string): PromoDraft => ({
  code: '',
  description: '',
  kind: 'percent',
  value: '',
  minCart: '',
  maxUses: '',
  validFrom: today,
  validUntil: today,
});

/**
 * The name field normalises as the owner types; a space or "_" just typed shows as the "-" it will
 * become, or the next word would be glued to the last. What is left trailing goes when the code is read.
 */
export function typedName(draft: PromoDraft, text: string): PromoDraft {
  const name = normalisePromoCodeName(text);
  return { ...draft, code: name !== '' && /[\s_]$/.test(text) && !name.endsWith('-') ? `${name}-` : name };
}

const finalName = (typed: string) => typed.replace(/-+$/, '');

export type DraftField = 'code' | 'value' | 'minCart' | 'maxUses' | 'validUntil';

export type DraftReading = { ok: true; body: PromoCodeDraftBody } | { ok: false; faults: readonly DraftField[] };

const positiveCents = (text: string): number | null | 'fault' => {
  const money = parseMoney(text);
  if (money.kind === 'absent') return null;
  return money.kind === 'amount' && money.cents > 0 ? money.cents : 'fault';
};

function positiveWhole(text: string): number | null | 'fault' {
  if (text.trim() === '') return null;
  return /^\d+$/.test(text.trim()) && Number(text) > 0 ? Number(text) : 'fault';
}

/** The body to create from the draft, with exactly one discount, or the fields at fault. */
export function readPromoDraft(draft: PromoDraft): DraftReading {
  const faults: DraftField[] = [];
  const code = finalName(draft.code);
  if (!isValidPromoCodeName(code)) faults.push('code');
  let percent: number | null = null;
  let cents: number | null = null;
  if (draft.kind === 'percent') {
    const typed = readNumeric(draft.value);
    if (typed !== null && typed > 0 && typed <= 100) percent = typed;
    else faults.push('value');
  } else {
    const amount = positiveCents(draft.value);
    if (typeof amount === 'number') cents = amount;
    else faults.push('value');
  }
  const minCart = positiveCents(draft.minCart);
  if (minCart === 'fault') faults.push('minCart');
  const maxUses = positiveWhole(draft.maxUses);
  if (maxUses === 'fault') faults.push('maxUses');
  if (draft.validFrom === '' || draft.validUntil === '' || draft.validUntil < draft.validFrom) faults.push('validUntil');
  if (faults.length > 0) return { ok: false, faults };
  return {
    ok: true,
    body: {
      code,
      description: draft.description.trim() || null,
      discount_percent: percent,
      discount_cents: cents,
      min_cart_cents: minCart as number | null,
      max_uses: maxUses as number | null,
      valid_from: draft.validFrom,
      valid_until: draft.validUntil,
    },
  };
}

/** What a failed creation says: a taken name, conditions the service refused, else a general failure. */
export function creationFailureKey(message: string): string {
  if (message.startsWith('PROMO_CODE_ALREADY_EXISTS')) return 'promo.error_duplicate';
  if (message.startsWith('INVALID_PROMO_CODE')) return 'promo.error_invalid';
  return 'promo.error_create_failed';
}

import type { JournalEntry } from '@tarvo/caisse-core';
import type { TFunction } from 'i18next';
import { formatMoney, shopTimeZone } from '../../money';
import { operationKey, sequenceTip } from '../journal-rows.ts';

const signed = (cents: number) => `${cents < 0 ? '−' : '+'}${formatMoney(Math.abs(cents))}`;

/** "Vente de +12,00 €": the operation and its signed amount. */
export function drawerTitle(entry: JournalEntry | null, sale: { total_ttc_cents: number } | undefined, t: TFunction): string {
  const operation = entry ? t(operationKey(entry)) : t('journal.type_sale');
  const cents = entry ? entry.amount_total_cents : (sale?.total_ttc_cents ?? 0);
  return t('journal.drawer_title', { operation, amount: signed(cents) });
}

/** The long date, the time and the entry's place in its chain. */
export function drawerSubtitle(entry: JournalEntry | null, sale: { occurred_at: string } | undefined, t: TFunction, locale: string): string {
  const iso = entry?.occurred_at ?? entry?.created_at ?? sale?.occurred_at;
  const timeZone = shopTimeZone();
  const parts: string[] = [];
  if (iso) {
    const at = new Date(iso);
    parts.push(new Intl.DateTimeFormat(locale, { weekday: 'long', day: 'numeric', month: 'long', year: 'numeric', timeZone }).format(at));
    parts.push(new Intl.DateTimeFormat(locale, { hour: '2-digit', minute: '2-digit', timeZone }).format(at));
  }
  if (entry) parts.push(sequenceTip(entry, t));
  return parts.join(' · ');
}

import type { PeriodValue } from '../../list-view/period.ts';

const SPELLED_OUT: Record<string, string> = { ł: 'l', Ł: 'L', ß: 'ss' };

/** Lower-case ASCII words joined by single hyphens: letters lose their accents, anything else separates. */
export function slugOf(text: string): string {
  return text
    .replace(/[łŁß]/g, (letter) => SPELLED_OUT[letter]!)
    .normalize('NFD')
    .replace(/\p{M}/gu, '')
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-|-$/g, '');
}

/** "statistiques-ventes-par-categorie_2025-01-01_2025-01-31.csv": the report's title, then the period's local days. */
export const reportFileName = (title: string, window: Pick<PeriodValue, 'from' | 'to'>): string => `${slugOf(title)}_${window.from}_${window.to}.csv`;

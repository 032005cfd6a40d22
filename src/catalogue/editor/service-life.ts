// Service life is typed in years (decimal comma accepted) and kept in months.

export const SERVICE_LIFE_MONTHS = { min: 1, max: 600 } as const;

/** Months for the years typed, or null when unreadable or outside 1..600 months. */
export function serviceLifeMonths(years: string): number | null {
  const text = years.trim().replace(',', '.');
  if (!/^\d+(\.\d+)?$/.test(text)) return null;
  const months = Math.round(Number(text) * 12);
  return months >= SERVICE_LIFE_MONTHS.min && months <= SERVICE_LIFE_MONTHS.max ? months : null;
}

/** Months shown back as years, to one decimal, with a comma. */
export function formatServiceLife(months: number): string {
  return String(Math.round((months / 12) * 10) / 10).replace('.', ',');
}

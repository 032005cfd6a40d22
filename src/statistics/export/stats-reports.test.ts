import { csvDialect, writeCsv } from '@tarvo/caisse-core';
import { describe, expect, it } from 'vitest';
import { createTranslations } from '../../i18n/engine';
import type { BreakdownRow, StatsOperators, StatsSummary } from '../stats.service.ts';
import { reportFileName, slugOf } from './report-file-name.ts';
import { breakdownReport, dailyReport, operatorsReport, paymentsReport, registersReport, type ReportContext } from './stats-reports.ts';

const translations = createTranslations();
await translations.changeLanguage('en');
await translations.loadNamespaces(['stats', 'stats_export', 'customerDisplay']);
const contextIn = (language: 'fr' | 'en'): ReportContext => ({ t: translations.i18n.getFixedT(language), dialect: csvDialect(language), currency: 'EUR' });
const fr = contextIn('fr');
const en = contextIn('en');

const row = (overrides: Partial<BreakdownRow>): BreakdownRow => ({
  key: 'k', label: 'Pneus', kind: 'group', quantity: 3, ttc_cents: 6000, ht_cents: 5000, margin_ht_cents: 2000, covered_ht_cents: 4000, ...overrides,
});

describe('sales reports', () => {
  const breakdown = {
    from: '', to: '', by: 'brand' as const,
    rows: [
      row({ label: 'Roue; avant' }),
      row({ label: '=HYPERLINK("x")', margin_ht_cents: null, covered_ht_cents: null }),
      row({ key: null, kind: 'unclassified', margin_ht_cents: -150, covered_ht_cents: 0 }),
      row({ key: null, kind: 'non_article', quantity: 1.5, margin_ht_cents: 123, covered_ht_cents: 370 }),
    ],
  };

  it('writes the margin rate over the sales with a purchase price, empty where it cannot be known', () => {
    expect(breakdownReport(breakdown, true, fr)).toEqual([
      ['Marque', 'Quantité', 'Ventes TTC (€)', 'Ventes HT (€)', 'Marge HT (€)', 'Taux de marge (%)', 'Ventes avec prix d’achat HT (€)'],
      ['Roue; avant', '3', '60,00', '50,00', '20,00', '50', '40,00'],
      ['=HYPERLINK("x")', '3', '60,00', '50,00', '', '', ''],
      ['Sans marque', '3', '60,00', '50,00', '-1,50', '', '0,00'],
      ['Hors articles', '1,5', '60,00', '50,00', '1,23', '33,24', '3,70'],
    ]);
  });

  it('leaves the margins out for a viewer who may not see purchase prices, and quotes and guards the names', () => {
    const text = writeCsv(breakdownReport(breakdown, false, fr), fr.dialect);
    expect(text.split('\r\n')).toEqual([
      'Marque;Quantité;Ventes TTC (€);Ventes HT (€)',
      '"Roue; avant";3;60,00;50,00',
      '"\'=HYPERLINK(""x"")";3;60,00;50,00',
      'Sans marque;3;60,00;50,00',
      'Hors articles;1,5;60,00;50,00',
    ]);
    expect(writeCsv(breakdownReport(breakdown, false, en), en.dialect).split('\r\n')[1]).toBe('Roue; avant,3,60.00,50.00');
  });
});

describe('activity reports', () => {
  const answer: StatsOperators = {
    operators: [
      { user_id: 'u1', name: 'Anne', role: 'owner', ticket_count: 3, revenue_cents: 1000 },
      { user_id: 'u2', name: 'Paul', role: 'operator', ticket_count: 0, revenue_cents: 0 },
    ],
    unattributed: { ticket_count: 2, revenue_cents: 2000 },
  };

  it('gives each person an average basket and a share of all takings, then the sales nobody took', () => {
    expect(operatorsReport(answer, fr)).toEqual([
      ['Employé', 'Rôle', 'Tickets', 'Encaissé TTC (€)', 'Panier moyen TTC (€)', 'Part (%)'],
      ['Anne', 'Gérant', '3', '10,00', '3,33', '33,3'],
      ['Paul', 'Employé', '0', '0,00', '0,00', '0'],
      ['Ventes sans employé rattaché', '', '2', '20,00', '', ''],
    ]);
  });

  it('writes no unattributed row when every sale is attached', () => {
    const rows = registersReport({ registers: [{ register_id: 'r', label: 'Comptoir', ticket_count: 1, revenue_cents: 500 }], unattributed: { ticket_count: 0, revenue_cents: 0 } }, en);
    expect(rows).toEqual([
      ['Register', 'Tickets', 'Taken incl. VAT (€)', 'Average basket incl. VAT (€)', 'Share (%)'],
      ['Comptoir', '1', '5.00', '5.00', '100'],
    ]);
  });
});

describe('summary reports', () => {
  const summary = {
    payment_methods: [
      { method: 'card', amount_cents: 3000, count: 2, schemes: [] },
      { method: 'voucher', amount_cents: 1500, count: 2, schemes: [{ scheme: 'unknown-slug', amount_cents: 1000, count: 1 }] },
      { method: 'bitcoin', amount_cents: 100, count: 1, schemes: [] },
    ],
    daily: [{ day: '2025-01-02', ttc_cents: 5000, ht_cents: 4000, ticket_count: 4, refunds_ttc_cents: 1200, refunds_ht_cents: 1000 }],
  } as unknown as StatsSummary;

  it('names each method, keeps the part paid without a scheme apart and the raw method when unknown', () => {
    expect(paymentsReport(summary, fr).slice(1)).toEqual([
      ['Carte bancaire', '', '30,00'],
      [expect.any(String), '', '5,00'],
      [expect.any(String), 'unknown-slug', '10,00'],
      ['bitcoin', '', '1,00'],
    ]);
  });

  it('takes the refunds off the day and adds the bookings', () => {
    expect(dailyReport(summary, en)[1]).toEqual(['2025-01-02', '4', '50.00', '40.00', '12.00', '10.00', '0.00', '0.00', '38.00', '30.00']);
  });
});

describe('report file names', () => {
  it.each([
    ['fr', 'statistiques-ventes-par-categorie_2025-01-01_2025-01-31.csv'],
    ['en', 'statistics-sales-by-category_2025-01-01_2025-01-31.csv'],
  ] as const)('names the category report of January 2025 in %s', (language, name) => {
    expect(reportFileName(contextIn(language).t('stats_export.file_category'), { from: '2025-01-01', to: '2025-01-31' })).toBe(name);
  });

  it.each([
    ['Statystyki - Sprzedaż według kategorii, łódź', 'statystyki-sprzedaz-wedlug-kategorii-lodz'],
    ['  Straße -- Łuk!  ', 'strasse-luk'],
    ['Activité…', 'activite'],
  ])('slugs %j', (title, slug) => expect(slugOf(title)).toBe(slug));
});

import { describe, expect, test } from 'vitest';
import { translations } from '../i18n';
import { eventDetail, eventTitle, skewMinutes, type TechnicalEvent } from './technical-event-text.ts';

await translations.loadNamespaces(['closures']);
const t = translations.i18n.getFixedT('fr');
const tools = { t, shortDate: (iso: string) => iso.slice(0, 10).split('-').reverse().slice(0, 2).join('/'), money: (cents: number) => `${cents / 100} €` };
const event = (event_code: string, payload: unknown, extra: Partial<TechnicalEvent> = {}): TechnicalEvent => ({
  id: 'e',
  occurred_at: '2026-03-02T10:00:00Z',
  event_code,
  actor_user_id: null,
  actor_name: null,
  terminal_label: null,
  sale_receipt_number: null,
  payload,
  ...extra,
});

test.each([
  [20, 1],
  [-150, 3],
  [0, 1],
  [89, 1],
  [90, 2],
  [-90, 2],
  [3600, 60],
])('a skew of %i s reads %i minutes', (seconds, minutes) => {
  expect(skewMinutes(seconds)).toBe(minutes);
});

describe('details', () => {
  test.each<[string, TechnicalEvent, string]>([
    ['a verification that held', event('chain_verified', { valid: true }), 'Journal intègre'],
    ['a verification that broke', event('chain_verified', { valid: false }), 'Rupture détectée'],
    ['a verdict of the wrong type', event('chain_verified', { valid: 'yes' }), '—'],
    ['a customer export with its count', event('export_generated', { format: 'customers_csv', rows: 1 }), 'Clients (CSV) · 1 fiche'],
    ['a customer export without one', event('export_generated', { format: 'customers_csv', rows: '12' }), 'Clients (CSV)'],
    ['an archive of invoices', event('export_generated', { format: 'invoices_zip', rows: 3 }), 'Factures (ZIP) · 3 pièces'],
    [
      'a marketing list with everything',
      event('export_generated', { format: 'customer_marketing_csv', channel: 'sms', rows: 40, existing_customer_rows: 1, skipped: 2 }),
      'Liste SMS (CSV) · 40 fiches, dont 1 client jamais sollicité · 2 numéros non valables écartés',
    ],
    ['a marketing list of nothing on no channel', event('export_generated', { format: 'customer_marketing_csv', existing_customer_rows: 0 }), 'Liste — (CSV) · 0 fiche'],
    ['an export over a period', event('export_generated', { format: 'stock_movements_csv', from: '2026-03-01', to: '2026-03-31' }), 'Mouvements de stock (CSV) · du 01/03 au 31/03'],
    ['an export without its period', event('export_generated', { format: 'cash_movements_csv', rows: 4 }), 'Mouvements de caisse (CSV)'],
    ['a VAT statement', event('export_generated', { format: 'vat_recap_quarterly' }), 'État récapitulatif (CSV)'],
    ['a format it does not name', event('export_generated', { format: 'stored_values_csv' }), 'STORED_VALUES_CSV'],
    ['a new till', event('terminal_paired', { created: true, label: 'Comptoir' }), 'Nouvelle caisse « Comptoir »'],
    ['a till taken over', event('terminal_paired', { created: false, label: 'Comptoir' }), '« Comptoir » reprise sur un autre poste'],
    ['a version change', event('till_version_changed', { from: '1.2.0', to: '1.3.0' }), '1.2.0 → 1.3.0'],
    ['a first version', event('schema_migrated', { to: '42' }), 'Version 42'],
    ['a clock ahead', event('clock_skew_detected', { skew_seconds: 20 }), 'En avance de 1 minute'],
    ['a clock behind', event('clock_skew_detected', { skew_seconds: -150 }), 'En retard de 3 minutes'],
    ['an overdue export proof', event('vat_export_proof_overdue', { deadline_at: '2026-05-31T22:00:00Z' }, { sale_receipt_number: 'T-0042' }), 'Vente T-0042 — preuve attendue avant le 31/05'],
    ['a cash limit', event('cash_limit_exceeded', { limit_cents: 100000 }), 'Plafond : 1000 €'],
    ['a cash limit without its figure', event('cash_limit_exceeded', {}), 'Détail dans le journal'],
    ['an automatic Z', event('closure_sealed', { period_type: 'daily', closure_number: 12, automatic: true }), 'Z n°12 · automatique'],
    ['a yearly closure', event('closure_sealed', { period_type: 'yearly', closure_number: 2 }), 'Clôture annuelle n°2'],
    ['a failed closure', event('closure_failed', { error_code: 'OPEN_SESSION' }), 'Clôture automatique · OPEN_SESSION'],
    ['an archive after a closure', event('archive_generated', { entry_count: 310, trigger: 'closure' }), 'Écritures archivées : 310 · automatique'],
    ['a download by hand', event('archive_downloaded', { trigger: 'manual' }), 'Manuelle'],
    ['a duplicate sent by e-mail', event('duplicate_issued', { document_kind: 'credit_note', copy_number: 2, channel: 'email' }), 'Avoir · copie n°2 envoyée par e-mail'],
    ['a duplicate of an unknown document', event('duplicate_issued', { document_kind: 'letter', copy_number: 2 }), '—'],
    ['a payload that is no object', event('archive_failed', [3]), '—'],
    ['an event without details', event('api_started', {}), '—'],
  ])('%s', (_case, item, expected) => {
    expect(eventDetail(item, tools)).toBe(expected);
  });
});

test.each<[TechnicalEvent, string]>([
  [event('export_generated', { format: 'customer_portability' }), 'Export de données clients'],
  [event('export_generated', { format: 'supply_documents_zip' }), 'Export de pièces d’approvisionnement'],
  [event('export_generated', { format: 'journal_csv' }), 'Export'],
  [event('signing_key_changed', {}), 'Clé de signature changée'],
  [event('something_new', {}), 'Autre événement'],
])('titles %#', (item, expected) => {
  expect(eventTitle(item, t)).toBe(expected);
});

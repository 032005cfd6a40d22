// What a technical event reads as in the closures screen's events view: its title and its details,
// each payload field read only when it has the type the event gives it.

/** One row of the service's technical-event log. */
export interface TechnicalEvent {
  id: string;
  occurred_at: string;
  event_code: string;
  actor_user_id: string | null;
  actor_name: string | null;
  terminal_label: string | null;
  sale_receipt_number: string | null;
  payload: unknown;
}

export interface TechnicalEventPage {
  events: TechnicalEvent[];
  total: number;
}

type Translate = (key: string, params?: Record<string, unknown>) => string;

export interface EventTextTools {
  t: Translate;
  /** A day as the view shows it in a period (`from`, `to`, a deadline). */
  shortDate(iso: string): string;
  money(cents: number): string;
}

export const NO_DETAIL = '—';

const KNOWN_EVENTS = new Set([
  'chain_verified', 'export_generated', 'terminal_paired', 'terminal_revoked', 'till_version_changed', 'api_version_changed', 'schema_migrated',
  'clock_skew_detected', 'vat_export_proof_overdue', 'payment_corrected', 'variance_justified', 'cash_limit_exceeded', 'closure_sealed',
  'closure_failed', 'archive_generated', 'archive_failed', 'archive_downloaded', 'duplicate_issued', 'signing_key_enrolled',
  'signing_key_revoked', 'signing_key_changed', 'api_started',
]);
const CUSTOMER_EXPORTS = new Set(['customers_csv', 'customer_portability', 'customer_marketing_csv']);
/** The document archives, by format: the title of their export. */
const ARCHIVE_TITLES: Record<string, string> = {
  invoices_zip: 'invoices',
  quotes_zip: 'quotes',
  supplier_invoices_zip: 'supplier_invoices',
  supply_documents_zip: 'supply_documents',
};
const NAMED_FORMATS = new Set(['journal_csv', 'stock_movements_csv', 'cash_movements_csv', 'commissions_csv', 'supplier_invoices_csv', 'ventilation_csv']);
const CLOSURE_LABELS: Record<string, string> = { daily: 'closure_daily', monthly: 'closure_monthly', yearly: 'closure_yearly' };
const DOCUMENT_KINDS: Record<string, string> = { receipt: 'document_receipt', invoice: 'document_invoice', credit_note: 'document_credit_note', closure: 'document_closure' };

type Payload = Record<string, unknown>;
const fieldsOf = (payload: unknown): Payload => (payload && typeof payload === 'object' && !Array.isArray(payload) ? (payload as Payload) : {});
const text = (value: unknown): string | null => (typeof value === 'string' && value !== '' ? value : null);
const count = (value: unknown): number | null => (typeof value === 'number' && Number.isFinite(value) ? value : null);

/** The minutes a clock skew reads as: the seconds' absolute value in minutes, rounded half up, at least one. */
export const skewMinutes = (seconds: number): number => Math.max(1, Math.round(Math.abs(seconds) / 60));

export function eventTitle(event: TechnicalEvent, t: Translate): string {
  const format = text(fieldsOf(event.payload).format);
  if (event.event_code === 'export_generated' && format) {
    if (CUSTOMER_EXPORTS.has(format)) return t('closures.technical.export_customers');
    if (ARCHIVE_TITLES[format]) return t(`closures.technical.export_${ARCHIVE_TITLES[format]}`);
  }
  return t(KNOWN_EVENTS.has(event.event_code) ? `closures.technical.event_${event.event_code}` : 'closures.technical.event_unknown');
}

function formatLabel(format: string, t: Translate): string {
  if (NAMED_FORMATS.has(format)) return t(`closures.technical.format_${format}`);
  if (format.startsWith('vat_recap_')) return t('closures.technical.format_vat_recap');
  return format.toUpperCase();
}

function marketingDetail(fields: Payload, t: Translate): string {
  const channel = fields.channel === 'email' || fields.channel === 'sms' ? t(`closures.technical.channel_${fields.channel}`) : NO_DETAIL;
  let detail = t('closures.technical.detail_marketing', { channel, count: count(fields.rows) ?? 0 });
  const existing = count(fields.existing_customer_rows);
  if (existing !== null && existing > 0) detail += `, ${t('closures.technical.detail_marketing_existing', { count: existing })}`;
  const skipped = count(fields.skipped);
  if (skipped !== null && skipped > 0) detail += ` · ${t('closures.technical.detail_marketing_skipped', { count: skipped })}`;
  return detail;
}

function exportDetail(fields: Payload, tools: EventTextTools): string {
  const { t } = tools;
  const format = text(fields.format);
  if (!format) return NO_DETAIL;
  const rows = count(fields.rows);
  if (format === 'customers_csv') return rows === null ? t('closures.technical.format_customers_csv') : t('closures.technical.detail_customers_export', { count: rows });
  if (format === 'customer_portability') return t('closures.technical.format_customer_portability');
  if (format === 'customer_marketing_csv') return marketingDetail(fields, t);
  if (ARCHIVE_TITLES[format]) {
    const label = t(`closures.technical.format_${format}`);
    return rows === null ? label : t('closures.technical.detail_archive_count', { format: label, count: rows });
  }
  const label = formatLabel(format, t);
  const from = text(fields.from);
  const to = text(fields.to);
  return from && to ? t('closures.technical.detail_export_period', { format: label, from: tools.shortDate(from), to: tools.shortDate(to) }) : label;
}

const automatic = (label: string, isAutomatic: boolean, t: Translate) => (isAutomatic ? t('closures.technical.detail_automatic', { label }) : label);

/** The details column of an event, "—" when the event has none or its fields are not as expected. */
export function eventDetail(event: TechnicalEvent, tools: EventTextTools): string {
  const { t } = tools;
  const fields = fieldsOf(event.payload);
  switch (event.event_code) {
    case 'chain_verified':
      return typeof fields.valid === 'boolean' ? t(fields.valid ? 'closures.technical.detail_chain_ok' : 'closures.technical.detail_chain_broken') : NO_DETAIL;
    case 'export_generated':
      return exportDetail(fields, tools);
    case 'terminal_paired': {
      const label = text(fields.label);
      if (!label) return NO_DETAIL;
      return t(fields.created === true ? 'closures.technical.detail_terminal_created' : 'closures.technical.detail_terminal_taken_over', { label });
    }
    case 'till_version_changed':
    case 'api_version_changed':
    case 'schema_migrated': {
      const to = text(fields.to);
      const from = text(fields.from);
      if (!to) return NO_DETAIL;
      return from ? t('closures.technical.detail_version_change', { from, to }) : t('closures.technical.detail_version', { to });
    }
    case 'clock_skew_detected': {
      const seconds = count(fields.skew_seconds);
      if (seconds === null) return NO_DETAIL;
      return t(seconds >= 0 ? 'closures.technical.detail_clock_ahead' : 'closures.technical.detail_clock_behind', { count: skewMinutes(seconds) });
    }
    case 'vat_export_proof_overdue': {
      const deadline = text(fields.deadline_at);
      const receipt = text(event.sale_receipt_number);
      return receipt && deadline ? t('closures.technical.detail_vat_proof', { receipt, date: tools.shortDate(deadline) }) : NO_DETAIL;
    }
    case 'payment_corrected':
    case 'variance_justified':
      return t('closures.technical.detail_see_journal');
    case 'cash_limit_exceeded': {
      const limit = count(fields.limit_cents);
      return limit === null ? t('closures.technical.detail_see_journal') : t('closures.technical.detail_cash_limit', { limit: tools.money(limit) });
    }
    case 'closure_sealed': {
      const kind = text(fields.period_type);
      const number = count(fields.closure_number);
      if (!kind || !CLOSURE_LABELS[kind] || number === null) return NO_DETAIL;
      return automatic(t(`closures.technical.${CLOSURE_LABELS[kind]}`, { number }), fields.automatic === true, t);
    }
    case 'closure_failed': {
      const code = text(fields.error_code);
      return code ? t('closures.technical.detail_closure_failed', { code }) : NO_DETAIL;
    }
    case 'archive_generated': {
      const entries = count(fields.entry_count);
      return entries === null ? NO_DETAIL : automatic(t('closures.technical.detail_archived', { entries }), fields.trigger === 'closure', t);
    }
    case 'archive_failed': {
      const attempt = count(fields.attempts);
      return attempt === null ? NO_DETAIL : t('closures.technical.detail_archive_attempt', { attempt });
    }
    case 'archive_downloaded':
      if (fields.trigger === 'closure') return t('closures.technical.detail_download_closure');
      return fields.trigger === 'manual' ? t('closures.technical.detail_download_manual') : NO_DETAIL;
    case 'duplicate_issued': {
      const kind = text(fields.document_kind);
      const number = count(fields.copy_number);
      if (!kind || !DOCUMENT_KINDS[kind] || number === null) return NO_DETAIL;
      const document = t(`closures.technical.${DOCUMENT_KINDS[kind]}`);
      return t(fields.channel === 'email' ? 'closures.technical.detail_duplicate_email' : 'closures.technical.detail_duplicate', { document, number });
    }
    default:
      return NO_DETAIL;
  }
}

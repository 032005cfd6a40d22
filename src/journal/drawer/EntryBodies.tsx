import { schemeDisplayName, type JournalEntry } from '@tarvo/caisse-core';
import { useTranslation } from 'react-i18next';
import { Text } from '../../components';
import { MovementBody } from '../../cash/movements/MovementDetail';
import { formatMoney } from '../../money';
import { methodKey, operationKey } from '../journal-rows.ts';
import { DrawerRow, DrawerSection } from './drawer-parts';
import { RefundLegRows } from './RefundLegRows';
import { legsShown } from './refund-view.ts';
import { SessionVariance } from './SessionVariance';

const money = (value: unknown) => (typeof value === 'number' ? formatMoney(value) : '-');
const signed = (cents: number) => `${cents > 0 ? '+' : cents < 0 ? '−' : ''}${formatMoney(Math.abs(cents))}`;
type Lines = { method?: string; payment_scheme?: string | null; amount_cents?: number }[];
const asLines = (value: unknown): Lines => (Array.isArray(value) ? (value as Lines) : []);

function PaymentLines({ lines, struck = false }: { lines: Lines; struck?: boolean }) {
  const { t } = useTranslation();
  return (
    <>
      {lines.map((line, index) => {
        const label = (line.method && line.payment_scheme && schemeDisplayName(line.method, line.payment_scheme)) || t(methodKey(line.method ?? 'other'));
        return (
          <DrawerRow key={index} label={struck ? <s>{label}</s> : label}>
            {struck ? <s>{money(line.amount_cents)}</s> : money(line.amount_cents)}
          </DrawerRow>
        );
      })}
    </>
  );
}

interface UnitChange {
  previous_identifier?: string;
  identifier?: string;
}

/** A correction: the units it swapped, the VAT it regularised, or the payments (or a refund's legs) before and after. */
export function CorrectionEntry({ entry }: { entry: JournalEntry }) {
  const { t } = useTranslation();
  const payload = entry.payload ?? {};
  const reason = (typeof payload.reason === 'string' ? payload.reason : payload.reason?.note) || null;
  const before = asLines(payload.previous ?? payload.previous_payments);
  const after = asLines(payload.next ?? payload.payments);
  const legsBefore = legsShown(payload.previous_legs);
  return (
    <DrawerSection title={t(operationKey(entry))} testId="correction-entry">
      {entry.corrected_sale_receipt_number && <DrawerRow label={t('journal.drawer_receipt_number')}>{entry.corrected_sale_receipt_number}</DrawerRow>}
      {(Array.isArray(payload.units) ? (payload.units as UnitChange[]) : []).map((unit, index) => (
        <DrawerRow key={index} label={t('journal.drawer_unit')} testId="correction-entry-unit">
          <s>{unit.previous_identifier}</s>
          {` → ${unit.identifier ?? ''}`}
        </DrawerRow>
      ))}
      {payload.correction_kind === 'vat_regularisation' && (
        <>
          <DrawerRow label={t('journal.drawer_vat_due')}>{money(payload.vat_due_cents)}</DrawerRow>
          {(Array.isArray(payload.by_rate) ? (payload.by_rate as { vat_rate: number; collected_cents: number; vat_cents: number }[]) : []).map((bucket) => (
            <DrawerRow key={bucket.vat_rate} label={t('journal.z_vat', { rate: `${bucket.vat_rate} %` })}>
              {`${money(bucket.vat_cents)} / ${money(bucket.collected_cents)}`}
            </DrawerRow>
          ))}
        </>
      )}
      {typeof payload.previous_opening_float_cents === 'number' && (
        <DrawerRow label={t('journal.drawer_opening_float')}>
          <s>{money(payload.previous_opening_float_cents)}</s>
          {` → ${money(payload.opening_float_cents)}`}
        </DrawerRow>
      )}
      {typeof payload.previous_amount_cents === 'number' && (
        <DrawerRow label={t('journal.drawer_movement_amount')}>
          <s>{money(payload.previous_amount_cents)}</s>
          {` → ${money(payload.amount_cents)}`}
        </DrawerRow>
      )}
      {before.length > 0 && (
        <>
          <Text size="caption" tone="muted">{t('journal.drawer_payments_before')}</Text>
          <PaymentLines lines={before} struck />
          <Text size="caption" tone="muted">{t('journal.drawer_payments_after')}</Text>
          <PaymentLines lines={after} />
        </>
      )}
      {legsBefore.length > 0 && (
        <>
          <Text size="caption" tone="muted">{t('journal.drawer_payments_before')}</Text>
          <RefundLegRows legs={legsBefore} struck />
          <Text size="caption" tone="muted">{t('journal.drawer_payments_after')}</Text>
          <RefundLegRows legs={legsShown(payload.legs)} />
        </>
      )}
      {reason && <DrawerRow label={t('journal.drawer_correction_reason')}>{reason}</DrawerRow>}
    </DrawerSection>
  );
}

/** An opening, a close (its count and the card check) or the justification of a variance. */
export function CashSessionEntry({ entry, entries }: { entry: JournalEntry; entries: readonly JournalEntry[] }) {
  const { t } = useTranslation();
  const payload = entry.payload ?? {};
  return (
    <DrawerSection title={t(operationKey(entry))} testId="session-entry">
      {typeof payload.opening_float_cents === 'number' && <DrawerRow label={t('journal.drawer_opening_float')}>{money(payload.opening_float_cents)}</DrawerRow>}
      {typeof payload.counted_cash_cents === 'number' && (
        <>
          <DrawerRow label={t('journal.drawer_counted_cash')}>{money(payload.counted_cash_cents)}</DrawerRow>
          <DrawerRow label={t('journal.drawer_expected_cash')}>{money(payload.expected_cash_cents)}</DrawerRow>
        </>
      )}
      {typeof payload.card_counted_cents === 'number' && (
        <DrawerRow label={t('journal.drawer_card_check')} testId="session-entry-card-check">
          {`${money(payload.card_counted_cents)} / ${money(payload.card_expected_cents)}`}
        </DrawerRow>
      )}
      {typeof payload.variance_cents === 'number' && <DrawerRow label={t('journal.drawer_variance')}>{signed(payload.variance_cents)}</DrawerRow>}
      <SessionVariance entry={entry} entries={entries} />
    </DrawerSection>
  );
}

/** A cash movement: the movement's own record, with its direction, category, label and regularisations. */
export function CashMovementEntry({ entry }: { entry: JournalEntry }) {
  const { t } = useTranslation();
  const payload = entry.payload ?? {};
  if (typeof payload.movement_id === 'string') return <MovementBody movementId={payload.movement_id} openSessionId={null} />;
  return (
    <DrawerSection title={t(operationKey(entry))} testId="movement-entry">
      <DrawerRow label={t('journal.drawer_amount')}>{signed(entry.amount_total_cents)}</DrawerRow>
      {typeof payload.category === 'string' && <DrawerRow label={t('journal.drawer_category')}>{payload.category}</DrawerRow>}
      {typeof payload.label === 'string' && <DrawerRow label={t('journal.drawer_label')}>{payload.label}</DrawerRow>}
    </DrawerSection>
  );
}

/** A deposit kept: how it was held, why, and how much. */
export function DepositCaptureEntry({ entry }: { entry: JournalEntry }) {
  const { t } = useTranslation();
  const payload = entry.payload ?? {};
  return (
    <DrawerSection title={t(operationKey(entry))} testId="deposit-capture-entry">
      <DrawerRow label={t('journal.drawer_amount')}>{formatMoney(Math.abs(entry.amount_total_cents))}</DrawerRow>
      {typeof payload.method === 'string' && <DrawerRow label={t('journal.drawer_deposit_method')}>{t(methodKey(payload.method))}</DrawerRow>}
      {typeof payload.nature === 'string' && <DrawerRow label={t('journal.drawer_deposit_nature')}>{t(`journal.drawer_deposit_nature_${payload.nature}`, { defaultValue: payload.nature })}</DrawerRow>}
      {typeof payload.reason === 'string' && <DrawerRow label={t('journal.drawer_correction_reason')}>{payload.reason}</DrawerRow>}
    </DrawerSection>
  );
}

interface PlatformPayload {
  items?: { name?: string; label?: string; quantity?: number }[];
  booking?: { reference?: string; starts_at?: string; ends_at?: string; start?: string; end?: string };
}

/** An entry of the rental platform: the items, the customer and the booking's dates. */
export function PlatformEntry({ entry }: { entry: JournalEntry }) {
  const { t, i18n } = useTranslation();
  const payload = entry.payload as PlatformPayload & JournalEntry['payload'];
  const customer = payload.customer;
  const name = customer?.company_name || [customer?.first_name, customer?.last_name].filter(Boolean).join(' ');
  const day = (iso: string | undefined) => (iso ? new Intl.DateTimeFormat(i18n.language, { day: 'numeric', month: 'long', year: 'numeric' }).format(new Date(iso)) : null);
  const from = day(payload.booking?.starts_at ?? payload.booking?.start);
  const to = day(payload.booking?.ends_at ?? payload.booking?.end);
  return (
    <DrawerSection title={t(operationKey(entry))} testId="platform-entry">
      <DrawerRow label={t('journal.drawer_amount')}>{signed(entry.amount_total_cents)}</DrawerRow>
      {name && <DrawerRow label={t('journal.drawer_customer')}>{name}</DrawerRow>}
      {from && <DrawerRow label={t('journal.drawer_booking_dates')}>{to && to !== from ? `${from} → ${to}` : from}</DrawerRow>}
      {(payload.items ?? []).map((item, index) => (
        <DrawerRow key={index} label={`${item.quantity ?? 1} × ${item.name ?? item.label ?? ''}`}>{''}</DrawerRow>
      ))}
    </DrawerSection>
  );
}

import { REFUND_REASON_CODES, refundReasonNeedsNote, MAX_REFUND_REASON_NOTE, type TradeInOutcome } from '@tarvo/caisse-core';
import { useQuery } from '@tanstack/react-query';
import { useEffect, useSyncExternalStore } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, HStack, Segmented, Select, Text, TextInput } from '../../components';
import { longDay } from '../../i18n/dates.ts';
import { activeCurrency, formatMoney } from '../../money';
import { usePermissions } from '../../permissions/use-permissions.ts';
import { tillTicket } from '../ticket/till-ticket.ts';
import type { ReturnContext } from './return-context.ts';
import { choosableLines, trimmedSelection, packChosen, packMaximum, picksUnits, quantityChosen, returnedCents, unitsChosen, wholeSelection, withLineQuantity, withPackQuantity, withUnitToggled } from './return-selection.ts';
import { fetchReturnableSale, returnableSaleKey, type ReturnableLine, type ReturnableSale } from './returns.api.ts';
import { returnNotice } from './use-start-return.ts';
import './returns.css';

/** The sale a return context takes back, as the service last read it. */
export function useReturnableSale(context: ReturnContext) {
  return useQuery({ queryKey: returnableSaleKey(context.saleId), queryFn: () => fetchReturnableSale(context.saleId) });
}

const update = (context: ReturnContext, patch: Partial<ReturnContext>) => tillTicket.setReturnContext({ ...context, ...patch });

/** What comes back of the sale: its lines and packs with the units chosen, the reason, and the objects traded in against it. */
export function ReturnPanel({ context }: { context: ReturnContext }) {
  const { t, i18n } = useTranslation();
  const sale = useReturnableSale(context);
  const notice = useSyncExternalStore(returnNotice.subscribe, returnNotice.get);
  // A body sent whose outcome is unknown holds what it returns until it is retried or abandoned.
  const frozen = context.pending !== null || context.partial;
  return (
    <section className="tv-return" data-testid="return-panel" aria-label={t('return.panel_title', { receipt: context.receiptNumber })}>
      <HStack gap="sm" className="tv-return__head">
        <Text weight="semibold">{t('return.panel_title', { receipt: context.receiptNumber })}</Text>
        <Text tone="muted">{longDay(context.occurredAt, i18n.language)}</Text>
        {context.customerName && <Text tone="muted">{context.customerName}</Text>}
      </HStack>
      {notice && (
        <Callout tone="warning" testId="return-notice">
          <Text>{t(notice)}</Text>
        </Callout>
      )}
      {sale.data ? (
        <ReturnChoices sale={sale.data} context={context} frozen={frozen} />
      ) : sale.isError ? (
        <Callout tone="error" testId="return-sale-failed">
          <HStack gap="sm">
            <Text>{t('return.sale_failed')}</Text>
            <Button variant="link" onClick={() => void sale.refetch()}>
              {t('return.retry')}
            </Button>
          </HStack>
        </Callout>
      ) : (
        <Text tone="muted">{t('return.sale_loading')}</Text>
      )}
      {!frozen && (
        <Button variant="ghost" tone="negative" onClick={() => tillTicket.setReturnContext(null)} testId="return-abandon">
          {t('return.abandon')}
        </Button>
      )}
    </section>
  );
}

function ReturnChoices({ sale, context, frozen }: { sale: ReturnableSale; context: ReturnContext; frozen: boolean }) {
  const { t } = useTranslation();
  // The sale read again after part of it went back elsewhere: what was chosen shrinks to what is left.
  useEffect(() => {
    const trimmed = trimmedSelection(sale, context.selection);
    if (!frozen && trimmed !== context.selection) update(context, { selection: trimmed });
  }, [sale, context, frozen]);
  const currency = activeCurrency();
  const { isOwner } = usePermissions();
  const { selection } = context;
  const everything = wholeSelection(sale);
  const allChosen = returnedCents(sale, selection, currency) === returnedCents(sale, everything, currency);
  const stepper = (testId: string, chosen: number, most: number, set: (quantity: number) => void, label: string) => (
    <HStack gap="xs" className="tv-return__stepper">
      <Button size="sm" variant="outline" disabled={frozen || chosen === 0} onClick={() => set(chosen - 1)} label={t('return.fewer', { name: label })} testId={`${testId}-less`}>
        −
      </Button>
      <span data-testid={`${testId}-chosen`}>
        <Text>{t('return.chosen_of', { chosen, most })}</Text>
      </span>
      <Button size="sm" variant="outline" disabled={frozen || chosen >= most} onClick={() => set(chosen + 1)} label={t('return.more', { name: label })} testId={`${testId}-more`}>
        +
      </Button>
    </HStack>
  );
  return (
    <>
      <ul className="tv-return__lines">
        {choosableLines(sale).map((line) => {
          const chosen = quantityChosen(selection, line.sale_line_id);
          const name = line.variant_label ? `${line.product_name} - ${line.variant_label}` : line.product_name;
          return (
            <li key={line.sale_line_id} className="tv-return__line" data-testid={`return-line-${line.sale_line_id}`}>
              <Text>{name}</Text>
              {picksUnits(line) ? (
                <UnitChoice line={line} chosen={unitsChosen(selection, line.sale_line_id)} frozen={frozen} onToggle={(unitId) => update(context, { selection: withUnitToggled(sale, selection, line.sale_line_id, unitId) })} />
              ) : (
                stepper(`return-line-${line.sale_line_id}`, chosen, line.refundable_quantity, (quantity) => update(context, { selection: withLineQuantity(sale, selection, line.sale_line_id, quantity) }), name)
              )}
              <Text className="tv-return__amount">{formatMoney(line.refundable_ttc_cents)}</Text>
            </li>
          );
        })}
        {sale.packs.map((pack) => {
          const most = packMaximum(sale, pack);
          if (most === 0) return null;
          return (
            <li key={pack.sale_pack_id} className="tv-return__line" data-testid={`return-pack-${pack.sale_pack_id}`}>
              <Text>{pack.name}</Text>
              {stepper(`return-pack-${pack.sale_pack_id}`, packChosen(selection, pack.sale_pack_id), most, (quantity) => update(context, { selection: withPackQuantity(sale, selection, pack.sale_pack_id, quantity) }), pack.name)}
              <Text className="tv-return__amount">{formatMoney(pack.total_ttc_cents)}</Text>
            </li>
          );
        })}
      </ul>
      <HStack gap="sm">
        <Button variant="link" disabled={frozen} onClick={() => update(context, { selection: allChosen ? { lines: [], packs: [] } : everything })} testId="return-toggle-all">
          {allChosen ? t('return.choose_none') : t('return.choose_all')}
        </Button>
        <Text tone="muted">{t('return.refundable', { amount: formatMoney(sale.refundable_total_cents) })}</Text>
      </HStack>
      <HStack gap="sm" className="tv-return__reason">
        <Select
          label={t('return.reason_label')}
          placeholder={t('return.reason_label')}
          options={REFUND_REASON_CODES.map((code) => ({ value: code, label: t(`return.reason_${code}`) }))}
          value={context.reason?.code ?? null}
          disabled={frozen}
          onChange={(code) => update(context, { reason: { code, note: context.reason?.note ?? '' } })}
          testId="return-reason"
        />
        {context.reason && refundReasonNeedsNote(context.reason.code) && (
          <TextInput
            value={context.reason.note}
            onChange={(note) => update(context, { reason: { code: context.reason!.code, note: note.slice(0, MAX_REFUND_REASON_NOTE) } })}
            placeholder={t('return.reason_note')}
            aria-label={t('return.reason_note')}
            disabled={frozen}
            testId="return-reason-note"
          />
        )}
      </HStack>
      {sale.trade_in && sale.trade_in.objects.length > 0 && (
        <div className="tv-return__trade-ins" data-testid="return-trade-ins">
          <Text weight="semibold">{t('return.trade_in_title')}</Text>
          {sale.trade_in.objects.map((object) => (
            <HStack key={object.trade_in_id} gap="sm">
              <Text>{t('return.trade_in_object', { label: object.label, value: formatMoney(object.value_cents), no: object.register_no })}</Text>
              <Segmented<TradeInOutcome>
                size="sm"
                label={object.label}
                value={context.tradeInOutcomes[object.trade_in_id] ?? 'avoir'}
                onChange={(outcome) => update(context, { tradeInOutcomes: { ...context.tradeInOutcomes, [object.trade_in_id]: outcome } })}
                options={object.outcomes
                  .filter((outcome) => outcome !== 'money' || isOwner)
                  .map((outcome) => ({ value: outcome, label: t(`return.trade_in_${outcome}`), disabled: frozen, testId: `return-trade-in-${object.trade_in_id}-${outcome}` }))}
              />
              {object.warning && <Text tone="muted">{object.warning}</Text>}
            </HStack>
          ))}
        </div>
      )}
    </>
  );
}

/** A serialised line's units, each picked or left by its identifier. */
function UnitChoice({ line, chosen, frozen, onToggle }: { line: ReturnableLine; chosen: readonly string[]; frozen: boolean; onToggle: (unitId: string) => void }) {
  return (
    <HStack gap="xs" className="tv-return__units">
      {line.units.map((unit) => (
        <Button
          key={unit.id}
          size="sm"
          variant="outline"
          pressed={chosen.includes(unit.id)}
          disabled={frozen || (!chosen.includes(unit.id) && chosen.length >= line.refundable_quantity)}
          onClick={() => onToggle(unit.id)}
          testId={`return-unit-${unit.id}`}
        >
          {unit.identifier ?? unit.id.slice(0, 8)}
        </Button>
      ))}
    </HStack>
  );
}

import { REFUND_REASON_CODES, type RefundReasonCode, type RefundRemainderMode } from '@tarvo/caisse-core';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Field, HStack, NumericInput, RadioCards, Select, Spinner, Text, TextInput } from '../../components';
import { formatMoney } from '../../money';
import { DrawerRow, DrawerSection } from '../drawer/drawer-parts';
import type { SaleRecord } from '../drawer/sale-record.api.ts';
import type { NamedRefundableLine } from './refund.api.ts';
import { plannedLegText } from './refund-legs.ts';
import {
  everythingChosen,
  freeLinesOf,
  lineAmount,
  offeredModes,
  packAmount,
  packMaximumOf,
  planNotice,
  refundableTotal,
  refundPlan,
  refundTotal,
  remainderAsked,
  submitLabel,
  wholeTicketOffered,
  type FormText,
} from './refund-form-state.ts';
import { RefundDone } from './RefundDone';
import type { RefundFormHandle } from './use-refund-form.ts';
import './refund-form.css';

/** The reason select's texts are the drawer's, where "other" reads as a comment-bearing reason. */
export const reasonKey = (code: RefundReasonCode) => `journal.drawer_reason_${code === 'other' ? 'misc' : code}`;

const modeValue = (mode: string, scheme: string | null) => (scheme ? `${mode}:${scheme}` : mode);

const lineName = (line: NamedRefundableLine) => [line.product_name, line.variant_label].filter(Boolean).join(' · ');

interface RefundFormProps {
  form: RefundFormHandle;
  sale: SaleRecord;
  onClose: () => void;
}

/** The journal refund: what goes back, how, and why; then what was recorded. */
export function RefundForm({ form, sale, onClose }: RefundFormProps) {
  const { t } = useTranslation();
  const { state, dispatch, context } = form;
  const text = (value: FormText | null) => (value ? t(value.key, value.values) : '');
  if (state.phase === 'done' && state.reply) return <RefundDone reply={state.reply} sale={sale} reason={state.reason} onClose={onClose} />;

  const { refundable } = context;
  const total = refundTotal(state, context);
  const plan = refundPlan(state, context);
  const notice = planNotice(state, plan, formatMoney);
  const modes = offeredModes(context.capacities, formatMoney);
  const locked = state.phase !== 'idle';
  const all = everythingChosen(state, context);
  const reasonRequired = state.mode === 'card_manual' || state.mode === 'tender_manual';

  return (
    <div className="tv-refund-form" data-testid="refund-form">
      <div className="tv-refund-form__body">
        <DrawerSection title={t('journal.refund_title')}>
          <HStack justify="between" align="center" wrap>
            <Text size="caption" tone="muted">
              <span data-testid="refund-refundable">{t('journal.refund_refundable', { amount: formatMoney(refundableTotal(refundable)) })}</span>
            </Text>
            <Button variant="link" size="sm" onClick={() => dispatch({ type: 'all', chosen: !all })} disabled={locked} testId="refund-toggle-all">
              {t(all ? 'journal.refund_none' : 'journal.refund_all')}
            </Button>
          </HStack>
          {freeLinesOf(refundable).map((line) => (
            <QuantityRow
              key={line.sale_line_id}
              name={lineName(line)}
              value={state.lines[line.sale_line_id] ?? 0}
              most={line.refundable_quantity}
              amount={lineAmount(line, state.lines[line.sale_line_id] ?? 0, context.currency)}
              disabled={locked}
              onChange={(quantity) => dispatch({ type: 'line', saleLineId: line.sale_line_id, quantity })}
              testId={`refund-line-${line.sale_line_id}`}
            />
          ))}
          {refundable.packs.map((pack) => {
            const chosen = state.packs[pack.sale_pack_id] ?? 0;
            const inPack = refundable.lines.filter((line) => line.sale_pack_id === pack.sale_pack_id);
            return (
              <div key={pack.sale_pack_id} className="tv-refund-form__pack">
                <QuantityRow
                  name={pack.name}
                  value={chosen}
                  most={packMaximumOf(refundable, pack.sale_pack_id)}
                  amount={packAmount(refundable, pack.sale_pack_id, chosen, context.currency)}
                  disabled={locked}
                  onChange={(quantity) => dispatch({ type: 'pack', salePackId: pack.sale_pack_id, quantity })}
                  testId={`refund-pack-${pack.sale_pack_id}`}
                />
                {inPack.map((line) => (
                  <Text key={line.sale_line_id} size="caption" tone="muted">
                    {`${line.quantity / pack.quantity} × ${lineName(line)}`}
                  </Text>
                ))}
              </div>
            );
          })}
          <DrawerRow label={<Text weight="semibold">{t('journal.refund_total')}</Text>} testId="refund-total">
            <Text weight="semibold">{formatMoney(total)}</Text>
          </DrawerRow>
        </DrawerSection>

        <Field label={t('journal.refund_mode')} composite>
          <RadioCards
            columns={1}
            value={modeValue(state.mode, state.scheme)}
            onChange={(value) => {
              const option = modes.find((entry) => modeValue(entry.mode, entry.scheme) === value);
              if (option && !locked) dispatch({ type: 'mode', mode: option.mode, scheme: option.scheme });
            }}
            options={modes.map((option) => ({
              value: modeValue(option.mode, option.scheme),
              label: text(option.label),
              hint: option.cap ? text(option.cap) : undefined,
              disabled: locked,
              testId: `refund-mode-${modeValue(option.mode, option.scheme)}`,
            }))}
          />
        </Field>

        {plan && plan.legs.length > 1 && (
          <DrawerSection title={t('journal.refund_plan')} testId="refund-plan">
            {plan.legs.map((leg, index) => (
              <DrawerRow key={index} label={text(plannedLegText(leg))}>
                {formatMoney(leg.amount_cents)}
              </DrawerRow>
            ))}
          </DrawerSection>
        )}
        {notice && !state.error && (
          <div data-testid="refund-plan-notice">
            <Text tone="warning">{text(notice)}</Text>
          </div>
        )}
        {remainderAsked(state, plan) && (
          <Field label={t('journal.refund_remainder')} composite>
            <RadioCards<RefundRemainderMode>
              label={t('journal.refund_remainder')}
              value={state.remainderMode}
              onChange={(remainderMode) => dispatch({ type: 'remainder', remainderMode })}
              options={(['cash_back', 'credit_note'] as const).map((value) => ({ value, label: t(`journal.refund_remainder_${value}`), disabled: locked, testId: `refund-remainder-${value}` }))}
            />
          </Field>
        )}

        <Field label={t(reasonRequired ? 'journal.refund_reason_required_label' : 'journal.refund_reason_optional')}>
          <Select<RefundReasonCode | 'none'>
            value={state.reason ?? (reasonRequired ? null : 'none')}
            placeholder={t('journal.refund_reason_none')}
            onChange={(value) => dispatch({ type: 'reason', reason: value === 'none' ? null : value })}
            disabled={locked}
            testId="refund-reason"
            options={[
              ...(reasonRequired ? [] : [{ value: 'none' as const, label: t('journal.refund_reason_none') }]),
              ...REFUND_REASON_CODES.map((code) => ({ value: code, label: t(reasonKey(code)) })),
            ]}
          />
        </Field>
        {state.reason && (
          <Field label={t(state.reason === 'other' ? 'journal.refund_comment_required' : 'journal.refund_comment')}>
            <TextInput value={state.note} onChange={(note) => dispatch({ type: 'note', note })} maxLength={200} disabled={locked} testId="refund-comment" />
          </Field>
        )}
        {wholeTicketOffered(state, context) && (
          <Button variant="outline" size="sm" onClick={() => dispatch({ type: 'all', chosen: true })} testId="refund-whole-ticket">
            {t('journal.refund_whole_ticket')}
          </Button>
        )}
      </div>

      <div className="tv-refund-form__footer">
        {state.error && (
          <Callout tone={state.phase === 'unknown' ? 'warning' : 'error'} testId="refund-error">
            {text(state.error)}
          </Callout>
        )}
        <HStack gap="sm" justify="end" wrap>
          {state.phase === 'unknown' ? (
            <Button variant="ghost" onClick={() => void form.reloadThenClose(onClose)} testId="refund-reload-close">
              {t('journal.refund_reload_close')}
            </Button>
          ) : (
            <Button variant="ghost" onClick={onClose} disabled={state.phase === 'sending'} testId="refund-cancel">
              {t('journal.refund_cancel')}
            </Button>
          )}
          <Button variant="primary" onClick={() => void form.submit()} disabled={state.phase === 'sending'} testId="refund-submit">
            {state.phase === 'sending' ? <Spinner /> : state.phase === 'unknown' ? t('journal.refund_retry') : text(submitLabel(state, plan, total, formatMoney))}
          </Button>
        </HStack>
      </div>
    </div>
  );
}

interface QuantityRowProps {
  name: string;
  value: number;
  most: number;
  amount: number;
  disabled: boolean;
  onChange: (quantity: number) => void;
  testId: string;
}

function QuantityRow({ name, value, most, amount, disabled, onChange, testId }: QuantityRowProps) {
  const { t } = useTranslation();
  return (
    <div className="tv-refund-form__row" data-testid={testId}>
      <span className="tv-refund-form__name">
        <Text>{name}</Text>{' '}
        <Text size="caption" tone="muted">
          {t('journal.refund_quantity_left', { count: most })}
        </Text>
      </span>
      <span className="tv-refund-form__quantity">
        <NumericInput
          value={String(value)}
          onChange={(typed) => onChange(Number.parseInt(typed || '0', 10))}
          decimals={0}
          min={0}
          max={most}
          steppers
          disabled={disabled || most === 0}
          size="sm"
          aria-label={name}
          testId={`${testId}-quantity`}
        />
      </span>
      <span className="tv-refund-form__amount" data-testid={`${testId}-amount`}>
        {formatMoney(amount)}
      </span>
    </div>
  );
}

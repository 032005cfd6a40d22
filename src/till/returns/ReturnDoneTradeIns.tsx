import { useTranslation } from 'react-i18next';
import { Callout, Text } from '../../components';
import { formatMoney } from '../../money';
import type { RecordedReturn } from './returns.api.ts';

/** Reasons an object stays as credit that have their own words; any other reads as no longer possible. */
const NOTICE_REASONS = ['partial_share', 'replacement_sale', 'sold_on', 'already_given_back', 'already_paid_back'] as const;

const reasonKey = (reason: string) => `return.done_trade_in_reason_${(NOTICE_REASONS as readonly string[]).includes(reason) ? reason : 'unavailable'}`;

/** The traded-in objects a return gave back or paid back, and those that stayed as credit with why. */
export function ReturnDoneTradeIns({ settlement }: { settlement: RecordedReturn['refund']['settlement'] }) {
  const { t } = useTranslation();
  const unwound = settlement.trade_in_unwound ?? [];
  const notices = settlement.trade_in_notices ?? [];
  if (unwound.length + notices.length === 0) return null;
  return (
    <>
      {unwound.map((object) => (
        <span key={object.trade_in_id} data-testid="return-done-trade-in">
          <Text>
            {object.outcome === 'give_back'
              ? t('return.done_trade_in_given_back', { label: object.label ?? '' })
              : t('return.done_trade_in_paid_back', { label: object.label ?? '', amount: formatMoney(object.share_cents) })}
          </Text>
        </span>
      ))}
      {notices.map((notice) => (
        <Callout key={notice.trade_in_id} tone="warning" testId="return-done-trade-in-notice">
          <Text>{t('return.done_trade_in_kept', { label: notice.label ?? '', reason: t(reasonKey(notice.reason)) })}</Text>
        </Callout>
      ))}
    </>
  );
}

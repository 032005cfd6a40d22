import { useTranslation } from 'react-i18next';
import { Text } from '../components';
import { formatMoney } from '../money';
import type { ExpectedCash } from './cash.types.ts';
import { expectedTerms } from './session-model.ts';

/** The expected cash as float, plus sales, minus refunds, plus cash in, minus cash out, minus deposits. */
export function ExpectedTerms({ expected }: { expected: ExpectedCash }) {
  const { t } = useTranslation();
  return (
    <dl className="tv-cash-terms" data-testid="expected-terms">
      {expectedTerms(expected).map((term) => (
        <div key={term.key} style={{ display: 'contents' }}>
          <dt>{t(`session.term_${term.key}`)}</dt>
          <dd>{term.key === 'float' ? formatMoney(term.cents) : `${term.sign < 0 ? '−' : '+'} ${formatMoney(term.cents)}`}</dd>
        </div>
      ))}
      <dt>
        <Text weight="semibold">{t('session.expected_label')}</Text>
      </dt>
      <dd>
        <span data-testid="expected-cash">
          <Text weight="semibold">{formatMoney(expected.expected_cash_cents)}</Text>
        </span>
      </dd>
    </dl>
  );
}

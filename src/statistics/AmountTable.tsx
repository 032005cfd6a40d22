import type { ReactNode } from 'react';
import { formatMoney } from '../money';

/** A row of an amount table: its label, and an amount or a text in its place. */
export type AmountRow = [label: string, amount: number | { text: string }];

const cell = (amount: AmountRow[1]) => (typeof amount === 'number' ? <td>{formatMoney(amount)}</td> : <td className="tv-stats__muted">{amount.text}</td>);

/** Amounts down to a total: the reconciliation, the profitability, the funnel. */
export function AmountTable({ caption, rows, total, testId }: { caption: ReactNode; rows: readonly AmountRow[]; total: AmountRow; testId?: string }) {
  return (
    <table className="tv-stats__table" data-testid={testId}>
      <caption>{caption}</caption>
      <tbody>
        {rows.map(([label, amount]) => (
          <tr key={label}>
            <th scope="row">{label}</th>
            {cell(amount)}
          </tr>
        ))}
      </tbody>
      <tfoot>
        <tr className="tv-stats__total">
          <th scope="row">{total[0]}</th>
          {cell(total[1])}
        </tr>
      </tfoot>
    </table>
  );
}

import type { ReactNode } from 'react';

interface FiguresTableProps {
  caption?: ReactNode;
  /** The column heads, the first over the row labels (null leaves it empty). */
  columns: readonly ReactNode[];
  testId: string;
  /** The table's body. */
  children: ReactNode;
}

/** A table of figures under its caption, when it has one, and its column heads. */
export function FiguresTable({ caption, columns, testId, children }: FiguresTableProps) {
  return (
    <table className="tv-stats__table" data-testid={testId}>
      {caption && <caption>{caption}</caption>}
      <thead>
        <tr>
          {columns.map((column, index) => (
            <th key={index} scope="col">
              {column}
            </th>
          ))}
        </tr>
      </thead>
      {children}
    </table>
  );
}

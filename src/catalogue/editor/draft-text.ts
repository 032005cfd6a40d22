// Small pieces the editor's drafts share: row keys and stored values shown back as text.

let rowCounter = 0;

/** A stable key for a row the editor lists (variants, pack slots and options). */
export const newRowKey = () => `row-${++rowCounter}`;

/** Minor units shown as the user types them: decimal comma, empty when absent. */
export const amountText = (cents: number | null | undefined) => (cents === null || cents === undefined ? '' : (cents / 100).toFixed(2).replace('.', ','));

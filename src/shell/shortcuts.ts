/** The keyboard shortcut sheet's content: per context, the keys and what they do. */

/** One key of a combination; `{mod}` is Command on macOS and Control elsewhere. */
type Key = string;
export interface ShortcutRow {
  /** Alternatives, each a combination pressed together. */
  keys: readonly (readonly Key[])[];
  /** Under `nav.shortcut.` */
  label: string;
  /** Display size keys work only inside the desktop host. */
  hostOnly?: boolean;
}
export interface ShortcutContext {
  /** Under `nav.shortcut_context.` */
  id: string;
  rows: readonly ShortcutRow[];
}

const one = (...keys: Key[]) => [keys];
const each = (...keys: Key[]) => keys.map((key) => [key]);
const ENTER = '{enter}';
const ESCAPE = '{escape}';
const DIGITS = '1 … 9';

export const shortcutContexts: readonly ShortcutContext[] = [
  {
    id: 'everywhere',
    rows: [
      { keys: one('{mod}', 'K'), label: 'search' },
      { keys: [['{mod}', '+'], ['{mod}', '−']], label: 'zoom', hostOnly: true },
      { keys: one('{mod}', '0'), label: 'zoom_reset', hostOnly: true },
    ],
  },
  {
    id: 'counter',
    rows: [
      { keys: each('E'), label: 'take_payment' },
      { keys: each('/'), label: 'search_article' },
      { keys: each('I'), label: 'price_check' },
      { keys: each('C'), label: 'customer' },
      { keys: each('R'), label: 'discount' },
      { keys: each('P'), label: 'promo_code' },
      { keys: each('N'), label: 'note' },
      { keys: each('T'), label: 'vat_row' },
      { keys: ['C', 'R', 'P', 'N', 'T'].map((key) => ['⇧', key]), label: 'remove_extras' },
      { keys: [['O'], ['⇧', 'O']], label: 'serviced_object' },
      { keys: each('U'), label: 'trade_in' },
      { keys: each('D'), label: 'quote' },
      { keys: [['M'], ['⇧', 'M']], label: 'special_order' },
      { keys: each('H'), label: 'hold_ticket' },
      { keys: each('V'), label: 'clear_ticket' },
      { keys: each('E', 'V'), label: 'quote_edit' },
      { keys: one('←', '↑', '→', '↓'), label: 'browse_grid' },
      { keys: each(ESCAPE), label: 'clear_search' },
    ],
  },
  { id: 'option', rows: [{ keys: each(DIGITS), label: 'pick_option' }] },
  {
    id: 'payment',
    rows: [
      { keys: each(DIGITS), label: 'pick_tender' },
      { keys: each('C'), label: 'customer' },
      { keys: each(ENTER), label: 'validate' },
      { keys: each(ESCAPE), label: 'cancel' },
    ],
  },
  {
    id: 'sale_done',
    rows: [
      { keys: each('C'), label: 'customer' },
      { keys: each('F'), label: 'invoice' },
      { keys: each('T'), label: 'print' },
      { keys: each('E'), label: 'email' },
      { keys: each('Q'), label: 'qr_code' },
      { keys: each('G'), label: 'gift_receipt' },
      { keys: each('F', 'M'), label: 'invoice_send' },
      { keys: each('V'), label: 'view_sale' },
      { keys: each(ESCAPE), label: 'new_sale' },
    ],
  },
  {
    id: 'quote_done',
    rows: [
      { keys: each('T'), label: 'print' },
      { keys: each('E'), label: 'email' },
      { keys: each('A'), label: 'approve' },
      { keys: each('V'), label: 'view_quote' },
      { keys: each(ESCAPE), label: 'back_to_till' },
    ],
  },
  {
    id: 'special_order_done',
    rows: [
      { keys: each('A'), label: 'approve' },
      { keys: each('V'), label: 'view_order' },
      { keys: each('K'), label: 'order_from_supplier' },
      { keys: each(ESCAPE, ENTER), label: 'back_to_till' },
    ],
  },
  {
    id: 'return_done',
    rows: [
      { keys: each('V'), label: 'view_sale' },
      { keys: each('R'), label: 'return_receipt' },
      { keys: each(ESCAPE), label: 'back_to_till' },
    ],
  },
  {
    id: 'general',
    rows: [
      { keys: each(ENTER), label: 'confirm' },
      { keys: each('?'), label: 'sheet' },
    ],
  },
];

/** The sheet as shown: the display size rows only inside the desktop host. */
export function shortcutSheet(desktopHost: boolean): ShortcutContext[] {
  return shortcutContexts.map((context) => ({ ...context, rows: context.rows.filter((row) => desktopHost || !row.hostOnly) }));
}

/** How `{mod}` is written: Command on macOS, Control elsewhere. */
export const modifierSymbol = (platformName: string): string => (platformName === 'macos' ? '⌘' : 'Ctrl');

/** `?` typed outside a text field, without Command, Control or Alt, opens the sheet. */
export function opensShortcutSheet(event: Pick<KeyboardEvent, 'key' | 'metaKey' | 'ctrlKey' | 'altKey' | 'target'>): boolean {
  if (event.key !== '?' || event.metaKey || event.ctrlKey || event.altKey) return false;
  const target = event.target as HTMLElement | null;
  return !(target && (target.isContentEditable || ['INPUT', 'TEXTAREA', 'SELECT'].includes(target.tagName)));
}

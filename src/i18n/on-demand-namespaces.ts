/**
 * The translation namespaces fetched with the part of the till that uses them rather than at
 * start, by part: the frame and each screen, named by the module the part is fetched from. A
 * screen shows inside the frame and may use the frame's namespaces too. Every other namespace
 * loads at start. The build checks that no module uses a namespace its part does not fetch.
 */
export interface OnDemandPart {
  /** The part's module, from the project's root. */
  readonly module: string;
  /** The part this one shows inside. */
  readonly within?: 'frame';
  readonly namespaces: readonly string[];
}

export const onDemandParts = {
  // The help launcher of the screens before the till; the frame's help and messenger show the same texts.
  help: { module: 'src/help/HelpLauncher.tsx', namespaces: ['help', 'support'] },
  // The rail's and the top bar's names (its register's end-of-day action), and the settings sections' names and notices in the frame's menus;
  // then the texts only the screens and the frame's panels show (list views, diagnostics, the customer display's settings, notifications, the global search).
  frame: {
    module: 'src/shell/AppFrame.tsx',
    namespaces: [
      'nav', 'atelier', 'settings', 'stock_movements', 'closures', 'journal', 'unsaved', 'printer', 'trades', 'cash_settings', 'customer_messages', 'end_of_day',
      'accueil', 'cash', 'cheque', 'customer', 'customer_form', 'customerDisplay', 'date_filter', 'diagnostics', 'feedbackSound', 'inventory', 'invoice', 'list_view', 'location', 'accounting',
      'reservations', 'saved_views', 'special_order', 'stats', 'stats_export', 'supply', 'trade_in_register', 'notifications', 'search', 'update', 'help', 'support', 'signature',
      'caisse', 'card_refund', 'session', 'stripe', 'catalogue', 'users', 'quote', 'vat_proof', 'stored_value', 'maintenance', 'caution', 'payment_tenders', 'gift_card_design', 'promo', 'return',
      'accountant_send',
    ],
  },
  caisse: { module: 'src/till/TillScreen.tsx', within: 'frame', namespaces: ['ticket', 'price_check', 'balance', 'receipt_delivery', 'gift_receipt', 'email', 'product_documents', 'vat', 'stored_value'] },
  catalogue: {
    module: 'src/catalogue/CatalogueScreen.tsx',
    within: 'frame',
    namespaces: ['product', 'catalogue_template', 'image_input', 'units', 'taxonomy', 'product_documents', 'stock_adjust', 'stock_exit', 'stock_movement'],
  },
  settings: { module: 'src/settings/SettingsScreen.tsx', within: 'frame', namespaces: ['guided', 'attestation', 'receipt_delivery', 'displayCustom', 'vat'] },
  sorties: { module: 'src/stock/SortiesScreen.tsx', within: 'frame', namespaces: ['stock_adjust', 'stock_exit', 'stock_movement'] },
  statistiques: { module: 'src/statistics/StatisticsScreen.tsx', within: 'frame', namespaces: [] },
  accueil: { module: 'src/home/HomeScreen.tsx', within: 'frame', namespaces: [] },
  mouvements: { module: 'src/cash/movements/MouvementsScreen.tsx', within: 'frame', namespaces: ['stock_movement'] },
  cheques: { module: 'src/cash/cheques/ChequesScreen.tsx', within: 'frame', namespaces: ['stock_movement'] },
  // Cash movements, cheques and deposit slips shown in a panel over any screen.
  cashRecords: { module: 'src/cash/record-panel-bodies.tsx', within: 'frame', namespaces: ['stock_movement'] },
  clients: { module: 'src/customers/CustomersScreen.tsx', within: 'frame', namespaces: ['customer_sheet'] },
  // The customers screen's segment views, fetched when one first opens (they share the customer files' texts).
  segments: { module: 'src/segments/SegmentsScreen.tsx', within: 'frame', namespaces: ['segments', 'customer_sheet'] },
  // A customer's sheet shown in a panel over any screen.
  customerRecords: { module: 'src/customers/record-panel-bodies.tsx', within: 'frame', namespaces: ['customer_sheet'] },
  avoirs: { module: 'src/stored-value/StoredValuesScreen.tsx', within: 'frame', namespaces: [] },
  vatProofs: { module: 'src/vat/VatProofsScreen.tsx', within: 'frame', namespaces: [] },
  clotures: { module: 'src/closures/ClosuresScreen.tsx', within: 'frame', namespaces: ['vat', 'receipt_delivery', 'markings', 'archive'] },
  registreReprises: { module: 'src/trade-ins/TradeInRegisterScreen.tsx', within: 'frame', namespaces: [] },
  journal: { module: 'src/journal/JournalScreen.tsx', within: 'frame', namespaces: ['receipt_delivery', 'gift_receipt', 'email', 'product_documents', 'vat', 'stock_movement', 'training_journal'] },
  // A sale or an entry shown in a panel over any screen, as the journal's drawers show them.
  journalRecords: { module: 'src/journal/drawer/record-panel-bodies.tsx', within: 'frame', namespaces: ['receipt_delivery', 'gift_receipt', 'email', 'product_documents', 'vat', 'stock_movement'] },
  factures: { module: 'src/invoices/InvoicesScreen.tsx', within: 'frame', namespaces: ['email', 'product_documents', 'document_export'] },
  // An invoice shown in a panel over any screen, as the invoices screen shows it.
  invoiceRecords: { module: 'src/invoices/record-panel-bodies.tsx', within: 'frame', namespaces: ['email', 'product_documents'] },
  // The dialog of a till the service refuses, which may show before the frame does.
  forcedUpdate: { module: 'src/updates/ForcedUpdateDialog.tsx', namespaces: ['update'] },
} as const satisfies Record<string, OnDemandPart>;

export type OnDemandPartName = keyof typeof onDemandParts;

/** The namespaces a part needs beyond those loaded at start: its own and those of the part it shows in. */
export function namespacesOf(name: OnDemandPartName): readonly string[] {
  const part: OnDemandPart = onDemandParts[name];
  return [...new Set([...(part.within ? onDemandParts[part.within].namespaces : []), ...part.namespaces])];
}

/** Every namespace some part fetches on demand. */
export const onDemandNamespaces: ReadonlySet<string> = new Set(Object.values(onDemandParts).flatMap((part: OnDemandPart) => part.namespaces));

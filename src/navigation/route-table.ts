/** Every screen's address patterns, in matching order, with the fields each pattern fixes. */

export const screenWords = {
  caisse: 'till',
  reservations: 'reservations',
  location: 'rentals',
  catalogue: 'catalog',
  inventaire: 'inventory',
  sorties: 'stock-exits',
  approvisionnement: 'supply',
  journal: 'journal',
  clotures: 'closures',
  registreReprises: 'trade-in-register',
  vatProofs: 'vat-proofs',
  accueil: 'home',
  mouvements: 'cash-movements',
  cheques: 'cheques',
  statistiques: 'statistics',
  clients: 'customers',
  devis: 'quotes',
  commandesClients: 'special-orders',
  factures: 'invoices',
  avoirs: 'stored-values',
  atelier: 'workshop',
  entretien: 'maintenance',
  settings: 'settings',
} as const;

export type ScreenId = keyof typeof screenWords;

/** Settings sections by internal id, with their address word where it differs. */
export const settingsSectionWords = {
  account: 'account', company: 'company', establishment: 'establishment', region: 'region', hours: 'hours',
  device: 'device', closure: 'closure', branding: 'branding', invoicing: 'invoicing', ticket: 'ticket',
  customer_messages: 'customer-messages', security: 'security', my_rights: 'my-rights', migration: 'migration',
  workshop: 'workshop', workshop_online: 'workshop-online-store', workshop_mechanics: 'workshop-mechanics',
  workshop_maintenance: 'workshop-maintenance', workshop_intake: 'workshop-intake', workshop_messages: 'workshop-messages',
  register: 'registers', printer: 'printer', customerDisplay: 'customer-display', caisse: 'till',
  payment_methods: 'payment-methods', gift_cards: 'gift-cards', documents: 'documents', accounting: 'accounting',
  attestation: 'attestation', promo: 'promotions', pricing: 'pricing', tarvo: 'tarvo', stripe: 'stripe',
  commissions: 'commissions', users: 'users', roles: 'roles', activity: 'activity', staff_time: 'staff-time',
  staff_commissions: 'staff-commissions', my_hours: 'my-hours', my_commission: 'my-commission', updates: 'updates',
  support: 'support', diagnostics: 'diagnostics',
} as const;

export type SettingsSectionId = keyof typeof settingsSectionWords;

export const segmentTemplates = ['inactive_18_months', 'recent_buyers', 'best_customers', 'new_customers', 'quotes_to_follow_up', 'never_asked_email'];

/** Older French words, read as their English word; writing always uses the English one. */
export const frenchAliases: Record<string, string> = {
  caisse: 'till', location: 'rentals', catalogue: 'catalog', inventaire: 'inventory', sorties: 'stock-exits',
  approvisionnement: 'supply', clotures: 'closures', mouvements: 'cash-movements', statistiques: 'statistics',
  clients: 'customers', devis: 'quotes', factures: 'invoices', reglages: 'settings', entreprise: 'company',
  etablissement: 'establishment', postes: 'registers', comptabilite: 'accounting', utilisateurs: 'users',
  activite: 'activity', 'mises-a-jour': 'updates', diagnostic: 'diagnostics', 'a-commander': 'reorder',
  commandes: 'orders', receptions: 'receipts', fournisseurs: 'suppliers', jour: 'daily', mois: 'monthly',
  annee: 'yearly', x: 'live', vente: 'sale', article: 'product', etiquettes: 'labels', nouveau: 'new',
  recherche: 'search', le: 'on', entree: 'in', sortie: 'out', commande: 'order', evenement: 'event',
};

export type FixedFields = Record<string, string | true>;
export type PatternRow = readonly [pattern: string, fixed?: FixedFields];

const IMPORT_TEMPLATES = 'choose|bike-shop|bike-workshop|winter-sports|water-sports';
const PRESETS = 'promotion|tiers|group|increase';

/**
 * The patterns after the screen word. `{field}` is an id, `{field:text}` URL-encoded text,
 * `{field:date}` a day, `{field:a|b}` a word list, `{field:closure}` period and number,
 * `{field:booking}`, `{field:member}`, `{field:target}` a kind and an id, `{field:section}` a
 * settings section word and `{field:template}` a customer segment template.
 */
export const routePatterns: Record<ScreenId, readonly PatternRow[]> = {
  caisse: [['']],
  reservations: [[''], ['unpaid', { unpaid: true }], ['unpaid/{bookingId}', { unpaid: true }], ['{bookingId}']],
  location: [[''], ['{booking:booking}']],
  catalogue: [
    ['', { view: 'liste' }],
    ['new', { view: 'nouveau' }],
    ['new/from/{from:accueil}', { view: 'nouveau' }],
    ['import', { view: 'import' }],
    ['import/from/{from:accueil}', { view: 'import' }],
    [`import/template/{template:${IMPORT_TEMPLATES}}/from/{from:accueil}`, { view: 'import' }],
    [`import/template/{template:${IMPORT_TEMPLATES}}`, { view: 'import' }],
    ['labels', { view: 'etiquettes' }],
    ['rental/{productId}', { view: 'fleet-article' }],
    ['product/{productId}', { view: 'article' }],
    ['product/{productId}/edit', { view: 'article', edit: true }],
    ['product/{productId}/{tab:sizes|pack|sales|units|movements|orders}', { view: 'article' }],
  ],
  inventaire: [
    [''],
    ['new', { view: 'nouveau' }],
    ['{inventoryId}/{step:count|count-sheet|variance|recap}'],
    ['{inventoryId}/movements/{lineId}', { step: 'movements' }],
  ],
  sorties: [
    [''], ['new/{record:in|out}'], ['summary', { view: 'summary' }], ['gifts', { view: 'gifts' }],
    ['short-dated', { view: 'dates' }], ['import', { view: 'import' }], ['import/{productId}', { view: 'import' }],
    ['receipt/{receiptId}'], ['movement/{movementId}'], ['search/{search:text}'], ['on/{day:date}'],
    ['search/{search:text}/on/{day:date}'],
  ],
  approvisionnement: [
    [''],
    ['{tab:reorder|orders|receipts|invoices|documents|suppliers}'],
    ['orders/new', { tab: 'orders', creating: true }],
    ['receipts/new', { tab: 'receipts', creating: true }],
    ['receipts/drafts', { tab: 'receipts', view: 'drafts' }],
    ['receipts/read', { tab: 'receipts', view: 'read' }],
    ['receipts/drafts/{draftId}', { tab: 'receipts', creating: true }],
    ['invoices/read', { tab: 'invoices', view: 'read' }],
    ['invoices/new', { tab: 'invoices', creating: true }],
    ['invoices/new/from-receipt/{fromReceiptId}', { tab: 'invoices', creating: true }],
    ['suppliers/new', { tab: 'suppliers', creating: true }],
    ['suppliers/import', { tab: 'suppliers', view: 'import' }],
    ['orders/{orderId}', { tab: 'orders' }],
    ['receipts/{receiptId}', { tab: 'receipts' }],
    ['invoices/{supplierInvoiceId}', { tab: 'invoices' }],
    ['suppliers/{supplierId}', { tab: 'suppliers' }],
  ],
  journal: [[''], ['sale/{saleId}'], ['entry/{entryId}'], ['live', { closure: 'live' }], ['{closure:closure}']],
  clotures: [
    [''], ['live', { closure: 'live' }], ['technical-events', { view: 'events' }],
    ['markings-to-declare', { view: 'markings' }], ['{closure:closure}'],
  ],
  mouvements: [[''], ['new/{recording:in|out|bank-deposit}'], ['movement/{movementId}']],
  cheques: [
    [''], ['in-hand', { tab: 'cheques' }], ['deposits', { tab: 'deposits' }],
    ['deposits/new', { tab: 'deposits', creating: true }],
    ['in-hand/{chequeId}/complete', { tab: 'cheques', act: 'complete' }],
    ['in-hand/{chequeId}/reject', { tab: 'cheques', act: 'reject' }],
    ['deposits/{depositId}', { tab: 'deposits' }],
  ],
  statistiques: [[''], ['counter', { tab: 'comptoir' }], ['workshop', { tab: 'atelier' }], ['rentals', { tab: 'location' }]],
  clients: [
    ['', { view: 'liste' }], ['new', { view: 'nouveau' }], ['import', { view: 'import' }],
    ['segments', { view: 'segments' }], ['segments/new', { view: 'segment_new' }],
    ['segments/new/{template:template}', { view: 'segment_new' }], ['segments/{segmentId}', { view: 'segment' }],
    ['segment/{segmentId}', { view: 'liste' }], ['{customerId}', { view: 'detail' }],
    ['{customerId}/edit', { view: 'detail', edit: true }],
  ],
  devis: [[''], ['{quoteId}']],
  commandesClients: [[''], ['{quoteId}']],
  factures: [[''], ['platform/{platformInvoiceId}'], ['{invoiceId}']],
  avoirs: [[''], ['{storedValueId}']],
  atelier: [
    [''], ['overdue', { filter: 'overdue' }], ['requests', { requests: true }], ['requests/{requestId}', { requests: true }],
    ['new', { view: 'nouveau' }], ['new/fleet', { view: 'nouveau', kind: 'fleet' }],
    ['new/fleet/object/{objectId}', { view: 'nouveau', kind: 'fleet' }], ['new/on/{promisedOn:date}', { view: 'nouveau' }],
    ['new/comeback/{comebackOf}', { view: 'nouveau' }], ['new/object/{objectId}', { view: 'nouveau' }],
    ['object/{objectId}'], ['{workOrderId}'],
  ],
  registreReprises: [['']],
  vatProofs: [['']],
  accueil: [['']],
  entretien: [[''], ['todo', { open: 'todo' }], ['object/{objectId}']],
  settings: [
    [''],
    ['{section:section}'],
    ['migration/from/{from:accueil}', { section: 'migration' }],
    ['migration/customers', { section: 'migration', part: 'customers' }],
    ['migration/customers/from/{from:accueil}', { section: 'migration', part: 'customers' }],
    ['accounting/{card:accountant}', { section: 'accounting' }],
    ['users/{member:member}', { section: 'users' }],
    ['promotions/new', { section: 'promo', creating: true }],
    ['promotions/{promoCodeId}', { section: 'promo' }],
    ['pricing/new', { section: 'pricing', creating: true }],
    [`pricing/new/{preset:${PRESETS}}`, { section: 'pricing', creating: true }],
    [`pricing/new/{preset:${PRESETS}}/target/{target:target}`, { section: 'pricing', creating: true }],
    ['pricing/new/from/{fromRuleId}', { section: 'pricing', creating: true }],
    ['pricing/groups', { section: 'pricing', view: 'groups' }],
    ['pricing/{ruleId}', { section: 'pricing' }],
    ['roles/new', { section: 'roles', creating: true }],
    ['roles/{duplicateOf}/duplicate', { section: 'roles', creating: true }],
    ['roles/{roleId}', { section: 'roles' }],
    ['workshop-online-store/{tab:booking|offer|google}', { section: 'workshop_online' }],
    ['workshop-maintenance/new', { section: 'workshop_maintenance', creating: true }],
    ['workshop-maintenance/{planId}', { section: 'workshop_maintenance' }],
    ['staff-time/new', { section: 'staff_time', creating: true }],
    ['staff-time/ask', { section: 'staff_time', asking: true }],
    ['my-hours/new', { section: 'my_hours', creating: true }],
    ['staff-time/day/{userId}/{day:date}', { section: 'staff_time' }],
    ['support/{helpRef}', { section: 'support' }],
  ],
};

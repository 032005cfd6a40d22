/**
 * The server-state cache keys. A key is `[family, sub-word?, token, ...parameters]`: every key of
 * shop data holds the session token, so a new token starts from an empty cache; a root key stops
 * right after the token and so matches its whole family (or sub-family) by prefix.
 */

/** Per family, its named keys. A key named like its family, or a root/all key, has no sub-word. */
export const keyFamilies = {
  'appointment-requests': ['appointmentRequestsRoot', 'appointmentRequestList', 'appointmentRequestCounts', 'appointmentRequestDetail', 'appointmentSlots'],
  'price-rules': ['priceRulesAll', 'activePriceRules', 'priceRuleCustomer', 'priceRuleList', 'priceRule', 'customerGroups', 'priceRuleCoverage', 'productPriceHistory'],
  'product-documents': ['productDocuments', 'productDocumentsAll'],
  'repair-suggestions': ['repairSuggestions'],
  'record-related': ['recordRelatedRoot', 'recordRelated'],
  'list-pref': ['listPref'],
  'saved-views': ['savedViews'],
  'signup-status': ['signupStatus'],
  'signup-poll': ['signupPoll'],
  'signup-terms': ['signupTerms'],
  quotes: ['quotes', 'quotesRoot', 'todayQuotesToSettle', 'specialOrders'],
  'quote-detail': ['quoteDetailRoot', 'quoteDetail', 'quoteBalance', 'specialOrderDetail'],
  'special-order-notice-preview': ['specialOrderNoticePreview'],
  staff: ['staffAll', 'staffMyHours', 'staffHours', 'staffDayEvents', 'staffRequests', 'staffRequestsDecided', 'staffSettings', 'staffCommissions', 'staffMyCommission', 'staffMyAbsences', 'staffCommissionRates', 'staffRetention', 'staffMyAbsenceRequests', 'staffAbsenceRequestsPending', 'staffAbsences'],
  'work-orders': ['workOrdersRoot', 'workOrderLoan', 'workOrderLoanOfBooking', 'workOrderLoanQuote', 'workOrderList', 'workOrderLists', 'workOrderLoad', 'workOrderPlanningLoad'],
  'work-order-detail': ['workOrderDetailRoot', 'workOrder', 'workOrderPlatformImpact', 'objectPage', 'workOrderLinked'],
  workshop: ['fleetUnitsRoot', 'fleetUnits', 'fleetArticles', 'fleetArticle', 'workshopSettings', 'workshopMechanicsSummary', 'workshopBooking', 'workshopStorefront', 'workshopTakeover', 'workshopMessages', 'workshopMessagePreview', 'workshopRepairMessagePreview', 'maintenanceReminderPreview', 'intakeTypes', 'intakeMechanics', 'objectLookup', 'objectSearch', 'objectLookupRoot', 'brandSuggestions', 'workOrderGroup', 'workOrderDocuments', 'stockDocumentUrl'],
  maintenance: ['maintenanceRoot', 'maintenancePlans', 'maintenancePlanPreview', 'maintenancePlanFleetModels', 'maintenanceWorklist', 'maintenanceSchedulePreview'],
  products: ['products', 'todayCatalogueNoImage'],
  'price-check-article': ['priceCheckArticle'],
  'product-availability': ['productAvailability'],
  'product-detail': ['productDetail'],
  'product-search': ['productSearch', 'productSearchAll'],
  'product-sales': ['productSalesStats', 'productSales', 'productSalesAll'],
  categories: ['categories'],
  'rental-categories': ['rentalCategories'],
  'rental-bookings': ['rentalBookings'],
  inventories: ['inventoryList'],
  'inventory-participants': ['inventoryParticipants'],
  'tracked-items': ['trackedItems', 'trackedItemsRoot', 'trackedItemRecovery', 'unitTrade', 'categoryTrade', 'exemplaireImportCheck', 'tradeInOwnItem'],
  'tracked-items-unidentified': ['trackedItemsUnidentified', 'trackedItemsUnidentifiedRoot'],
  'tracked-item-documents': ['trackedItemDocuments'],
  'product-usage': ['productUsage'],
  'free-sale-suggestions': ['freeSaleSuggestions'],
  'sellable-units': ['sellableUnits', 'sellableUnitsRoot'],
  'short-dated': ['shortDated', 'shortDatedAll'],
  'expiry-alerts': ['expiryAlerts'],
  'dated-lots': ['datedLots', 'datedLotsAll'],
  'stock-journal': ['stockJournal', 'stockJournalRoot', 'stockMovement', 'stockMovementDocuments'],
  'stock-summary': ['stockSummary'],
  reorder: ['reorderSuggestions'],
  suppliers: ['suppliers', 'suppliersRoot'],
  'stock-receipts': ['receipts', 'receiptDetail'],
  'stock-receipt-drafts': ['receiptDrafts'],
  'document-readings': ['documentReadings', 'documentReadingCapability', 'documentReading'],
  'supplier-orders': ['supplierOrders', 'supplierOrdersRoot', 'supplierOrderDetail'],
  'supplier-invoices': ['supplierInvoices', 'supplierInvoiceTotals', 'supplierInvoicesRoot', 'supplierInvoiceDetail', 'supplierPayments', 'supplierInvoiceRevisions'],
  'supplier-fiscal-years': ['supplierFiscalYears'],
  'supply-documents': ['supplyDocumentList', 'supplyDocumentListRoot', 'supplyDocuments'],
  'supplier-catalogue': ['supplierCatalogue'],
  'preferred-supplier': ['preferredSupplier'],
  'article-suppliers': ['articleSuppliers'],
  me: ['me'],
  'my-establishments': ['myEstablishments'],
  'role-presets': ['rolePresets'],
  establishment: ['establishment', 'establishmentLegal', 'establishmentLegalCountry', 'establishmentLocale', 'activation', 'closureSchedule', 'customerDisplaySettings'],
  'my-register': ['myRegister'],
  registers: ['registers'],
  'open-drawers': ['openDrawers'],
  'handover-operators': ['handoverOperators'],
  attestation: ['attestation', 'attestationAlert'],
  'establishment-trades': ['establishmentTrades'],
  company: ['companyIdentity'],
  settings: ['settings'],
  session: ['currentSession', 'sessionOperators', 'sessionExpectedCash', 'sessionVarianceDocuments', 'lastClosedSession', 'openingReference', 'cashMovements', 'cashMovementsAll', 'cashMovement'],
  journal: ['journal', 'journalEntries', 'journalEntry', 'journalBySale', 'journalSessionCardTickets', 'closurePreview', 'fiscalClosures', 'technicalEvents', 'tradeInRegisterRoot', 'tradeInRegister', 'tradeInRegisterLine', 'vatProofs', 'markingsToDeclare', 'markingsToDeclareList', 'markingsToDeclareCount', 'markingsDeclared', 'closureLiveReport', 'closureReport'],
  'training-journal': ['trainingTwins', 'trainingJournal', 'trainingExports'],
  archive: ['archiveExports'],
  'document-exports': ['documentExportPages', 'documentExportPreview'],
  accounting: ['accountingMapping', 'accountingVentilation', 'accountingExportFormats'],
  cheques: ['cheques', 'chequesAll', 'cheque', 'chequeDeposits', 'chequeDepositDocuments'],
  invoices: ['invoices', 'invoicesRoot', 'platformInvoice'],
  'invoice-mirror-probe': ['invoiceMirrorProbe'],
  'sale-detail': ['saleDetail'],
  restockable: ['restockable'],
  'refundable-lines': ['refundableLines'],
  'return-trade-in-objects': ['returnTradeInObjects'],
  'promo-codes': ['promoCodes', 'availablePromoCodes', 'promoCode', 'promoCodeUsage'],
  'gift-cumul': ['giftCumul'],
  customers: ['customers', 'customerPage', 'customerCount', 'customersRecent', 'customerTags', 'customerEmailMatches', 'customerSegments', 'customerSegment', 'customerSegmentCounts', 'customerSegmentPreview'],
  customer: ['customerRoot', 'customer'],
  'customer-history': ['customerHistory', 'customerHistoryAll'],
  'customer-stats': ['customerStats', 'customerStatsAll'],
  'customer-holdings': ['customerHoldings', 'customerEquipmentAll', 'customerHoldingsAll'],
  'trade-in': ['tradeInCustomerItems'],
  'address-suggestions': ['addressSuggestions'],
  'document-sends': ['documentSends'],
  'email-draft': ['emailDraft'],
  'stored-value': ['storedValueRoot', 'storedValues', 'storedValueSummary', 'storedValueDetail', 'storedValueBatches'],
  'gift-card-design': ['giftCardDesign'],
  'gift-card-background': ['giftCardBackground'],
  'reservation-bookings': ['reservationBookings', 'reservationBookingsRoot'],
  'booking-cautions': ['bookingCautionsRoot', 'bookingCautions'],
  'caution-pending': ['cautionPending'],
  'caution-state': ['cautionState'],
  'webhook-events': ['webhookEvents', 'webhookEvent'],
  'rental-tab': ['rentalTab'],
  'order-balance': ['orderBalance'],
  'order-sales': ['orderSales', 'allOrderSales'],
  'order-ledger': ['orderLedger'],
  'platform-push-summary': ['platformPushSummary'],
  'booking-payment-billing': ['bookingPaymentBilling'],
  'stripe-config': ['stripeConfig'],
  'orphan-payments': ['orphanPayments'],
  'card-refund-attention': ['cardRefundAttention'],
  'card-readers': ['cardReaders'],
  'pending-card-payment': ['pendingCardPayment'],
  'stripe-readers': ['stripeReaders'],
  'stripe-account-status': ['stripeAccountStatus'],
  'stripe-payouts': ['stripePayouts'],
  'stripe-payout-transactions': ['stripePayoutTransactions'],
  'stripe-payout-invoice-pdf': ['stripePayoutInvoicePdf'],
  'payment-tenders': ['paymentTenders'],
  'invoicing-settings': ['invoicingSettings'],
  'receipt-delivery-settings': ['receiptDeliverySettings'],
  'gift-card-settings': ['giftCardSettings'],
  'customer-display-settings': ['customerDisplaySettings'],
  'customer-signature-settings': ['customerSignatureSettings'],
  'accountant-settings': ['accountantSettings'],
  'accountant-send-preview': ['accountantSendPreview'],
  'stored-value-card-email-preview': ['storedValueCardEmailPreview'],
  signatures: ['signaturePreview', 'signatures', 'signaturesRoot'],
  'customer-messages': ['customerMessages'],
  stats: ['statsSummary', 'statsStockSummary', 'statsBreakdown', 'statsBreakdownAll', 'statsRentals', 'statsRentalsNow', 'statsWorkshopNow', 'statsWorkshop', 'statsWorkshopFleet', 'statsWorkshopMechanics', 'operatorActivity', 'registerActivity'],
  'dashboard-widgets': ['dashboardWidgets'],
  metrics: ['metrics'],
  dashboard: ['openingDashboard'],
  'activity-log': ['activityLog'],
  notifications: ['notifications'],
  'global-search': ['globalSearch'],
  help: ['helpIndex', 'helpArticle'],
  'support-messenger': ['supportMessenger'],
  'release-history': ['releaseHistory'],
  onboarding: ['onboardingState'],
  'sample-data': ['sampleData'],
  training: ['trainingOptions', 'trainingExercises', 'trainingRecap'],
  hub: ['hubState'],
  films: ['films'],
} as const satisfies Record<string, readonly string[]>;

export type KeyFamily = keyof typeof keyFamilies;
export type KeyName = (typeof keyFamilies)[KeyFamily][number];

/** Sub-words the service's own keys already use; other sub-keys take their name in kebab case. */
const namedSubWords: Partial<Record<KeyName, string>> = {
  establishmentLegal: 'legal',
  currentSession: 'current',
  cheques: 'list',
  helpIndex: 'index',
  trainingOptions: 'options',
  openingDashboard: 'opening',
  onboardingState: 'state',
  companyIdentity: 'identity',
  availablePromoCodes: 'available',
  maintenancePlanPreview: 'plan-preview',
  maintenanceSchedulePreview: 'schedule-preview',
  cashMovements: 'cash-movements',
  lastClosedSession: 'last-closed',
  customerEquipmentAll: 'equipment',
  fleetUnitsRoot: 'fleet-units',
  fleetUnits: 'fleet-units',
};

/** Keys that hold no session token: what a shop-less visitor (sign-up, release notes) reads. */
const tokenless = new Set<KeyName>(['signupStatus', 'signupTerms', 'signupPoll', 'releaseHistory']);

const kebab = (name: string) => name.replace(/[A-Z]/g, (letter) => `-${letter.toLowerCase()}`);
const camel = (family: string) => family.replace(/-(\w)/g, (_, letter: string) => letter.toUpperCase());

const familyOfKey = new Map<KeyName, KeyFamily>(
  (Object.entries(keyFamilies) as [KeyFamily, readonly KeyName[]][]).flatMap(([family, names]) => names.map((name) => [name, family] as const)),
);

function subWordOf(name: KeyName, family: KeyFamily): string | null {
  const named = namedSubWords[name];
  if (named) return named;
  if (name === camel(family) || keyFamilies[family].length === 1) return null;
  // A root or "all" key covers its whole family.
  if (/(Root|All)$/.test(name)) return null;
  return kebab(name);
}

export type QueryKey = readonly unknown[];

/** The key of a named query for a token (or an attempt token, for the sign-up poll) and its parameters. */
export function queryKey(name: KeyName, token: string | null, ...parameters: unknown[]): QueryKey {
  const family = familyOfKey.get(name);
  if (!family) throw new Error(`unknown query key ${name}`);
  const sub = subWordOf(name, family);
  const head = sub ? [family, sub] : [family];
  const needsToken = !tokenless.has(name) || name === 'signupPoll';
  return [...head, ...(needsToken ? [token] : []), ...parameters];
}

/** Dates become epoch milliseconds; anything absent becomes null. */
export function normaliseDate(value: Date | string | number | null | undefined): number | null {
  if (value === null || value === undefined || value === '') return null;
  const time = value instanceof Date ? value.getTime() : new Date(value).getTime();
  return Number.isNaN(time) ? null : time;
}

export const normaliseSearch = (text: string | null | undefined): string => (text ?? '').trim();

/** An id list as one parameter: de-duplicated, sorted, joined with commas. */
export const normaliseIdList = (ids: readonly string[]): string => [...new Set(ids)].sort().join(',');

/** A filter object with every field written out, absent ones as null (or their default). */
export function normaliseFilter<T extends Record<string, unknown>>(filter: Partial<T>, defaults: T): T {
  const result = {} as Record<string, unknown>;
  for (const field of Object.keys(defaults)) {
    const value = filter[field];
    result[field] = value === undefined || value === '' ? defaults[field] : value;
  }
  return result as T;
}

/** The stock-journal filter, in the one shape the key holds. */
export interface StockJournalFilter {
  from: number | null;
  to: number | null;
  limit: number | null;
  offset: number;
  direction: string | null;
  reasons: string | null;
  sources: string | null;
  productId: string | null;
  operatorUserId: string | null;
  terminalId: string | null;
  search: string;
  pendingDocument: boolean;
  sort: string;
  dir: string;
}

export function stockJournalFilter(filter: {
  from?: Date | string | number | null;
  to?: Date | string | number | null;
  limit?: number | null;
  offset?: number;
  direction?: string | null;
  reasons?: readonly string[];
  sources?: readonly string[];
  productId?: string | null;
  operatorUserId?: string | null;
  terminalId?: string | null;
  search?: string | null;
  pendingDocument?: boolean;
  sort?: string;
  dir?: string;
}): StockJournalFilter {
  const list = (items?: readonly string[]) => (items && items.length > 0 ? [...items].sort().join(',') : null);
  return {
    from: normaliseDate(filter.from),
    to: normaliseDate(filter.to),
    limit: filter.limit ?? null,
    offset: filter.offset ?? 0,
    direction: filter.direction ?? null,
    reasons: list(filter.reasons),
    sources: list(filter.sources),
    productId: filter.productId ?? null,
    operatorUserId: filter.operatorUserId ?? null,
    terminalId: filter.terminalId ?? null,
    search: normaliseSearch(filter.search),
    pendingDocument: filter.pendingDocument ?? false,
    sort: filter.sort ?? 'date',
    dir: filter.dir ?? 'desc',
  };
}

function sameValue(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  const aKeys = Object.keys(a);
  return aKeys.length === Object.keys(b).length && aKeys.every((key) => sameValue((a as Record<string, unknown>)[key], (b as Record<string, unknown>)[key]));
}

/** Whether an invalidation key covers a cached key: its elements equal the cached key's first ones. */
export function keyMatches(prefix: QueryKey, cached: QueryKey): boolean {
  return prefix.length <= cached.length && prefix.every((part, index) => sameValue(part, cached[index]));
}

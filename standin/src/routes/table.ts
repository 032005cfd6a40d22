import type { Route } from '../http/routes.ts';
import { catalogueSearchRoutes } from '../catalogue/search/routes.ts';
import { taxonomyRoutes } from '../catalogue/taxonomy/routes.ts';
import { productMediaRoutes } from '../catalogue/products/media.ts';
import { productRoutes } from '../catalogue/products/routes.ts';
import { productSalesRoutes } from '../catalogue/products/sales.ts';
import { statsRoutes } from '../stats/routes.ts';
import { todayWidgetRoutes } from '../dashboards/today-widgets.ts';
import { cashRoutes } from '../cash/routes.ts';
import { paymentTenderRoutes } from '../payments/payment-tenders.ts';
import { saleRoutes } from '../sales/routes.ts';
import { returnRoutes } from '../returns/routes.ts';
import { refundRoutes } from '../refunds/routes.ts';
import { paymentCorrectionRoutes } from '../sales/payment-correction-routes.ts';
import { refundLegCorrectionRoutes } from '../refunds/leg-correction-routes.ts';
import { saleUnitRoutes } from '../sales/unit-routes.ts';
import { receiptRoutes } from '../documents/receipts/routes.ts';
import { receiptDeliveryRoutes } from '../documents/receipts/delivery.ts';
import { refundReceiptRoutes } from '../documents/receipts/refund-routes.ts';
import { customerDirectoryRoutes } from '../customers/directory.ts';
import { customerHistoryRoutes } from '../customers/history.ts';
import { customerExportRoutes } from '../customers/exports.ts';
import { customerAnonymizeRoutes } from '../customers/anonymize.ts';
import { customerRecordRoutes } from '../customers/routes.ts';
import { addressSuggestRoutes } from '../customers/address-suggest.ts';
import { customerSegmentRoutes } from '../segments/routes.ts';
import { customerMessageRoutes } from '../mail/customer-messages.ts';
import { documentMailRoutes } from '../mail/routes.ts';
import { journalRoutes } from '../journal/routes.ts';
import { closureRoutes } from '../closures/routes.ts';
import { verificationRoutes } from '../journal/verification.ts';
import { technicalEventRoutes } from '../journal/technical-event-routes.ts';
import { archiveExportRoutes } from '../archive/routes.ts';
import { trainingJournalRoutes } from '../archive/training-routes.ts';
import { authRoutes } from './auth.ts';
import { customerDisplayRoutes } from './customer-display.ts';
import { identityRoutes } from './identity.ts';
import { legalIdentityRoutes } from './legal-identity.ts';
import { oneTimeCodeRoutes } from './one-time-codes.ts';
import { operatorRoutes } from './operators.ts';
import { priceRuleRoutes } from '../priceRules/routes.ts';
import { listViewRoutes } from '../listViews/routes.ts';
import { notificationRoutes } from '../notifications/routes.ts';
import { globalSearchRoutes } from '../search/routes.ts';
import { helpRoutes } from '../help/routes.ts';
import { messengerRoutes } from '../help/messenger.ts';
import { realtimeRoutes } from './realtime.ts';
import { releaseRoutes } from './releases.ts';
import { stockRoutes } from '../stock/routes.ts';
import { systemRoutes } from './system.ts';
import { terminalRoutes } from './terminals.ts';
import { trainingRoutes } from './training.ts';
import { signatureRoutes } from '../signatures/routes.ts';
import { cardPaymentRoutes } from '../terminal/card-routes.ts';
import { terminalControlRoutes } from '../terminal/control-route.ts';
import { cautionRoutes } from '../rental/cautions.ts';
import { storedValueBatchRoutes } from '../storedValue/batches.ts';
import { cardDesignRoutes } from '../storedValue/card-design.ts';
import { storedValueRoutes } from '../storedValue/routes.ts';
import { promoCodeRoutes } from '../promo/routes.ts';
import { tradeInRoutes } from '../tradeIns/routes.ts';
import { vatCheckRoutes } from '../vat/vat-checks.ts';
import { vatProofRoutes } from '../vat/vat-proofs.ts';
import { vatRecapRoutes } from '../vat/vat-recap.ts';
import { paymentSettingsRoutes } from '../payment-account/settings-routes.ts';
import { payoutRoutes } from '../payment-account/payouts.ts';
import { accountantRoutes } from '../accountant/routes.ts';
import { accountingMappingRoutes } from '../accounting/mapping-routes.ts';
import { accountingExportRoutes } from '../accounting/routes.ts';
import { invoiceExportRoutes } from '../invoices/exports/routes.ts';
import { invoiceRoutes } from '../invoices/routes.ts';
import { attestationRoutes } from '../attestation/routes.ts';
import { invoicingSettingsRoutes } from '../invoices/settings.ts';
import { engravingRoutes } from '../engraving/routes.ts';

/** Every route the stand-in answers, in one table. */
export const routeTable: readonly Route[] = [
  ...systemRoutes,
  ...authRoutes,
  ...oneTimeCodeRoutes,
  ...identityRoutes,
  ...legalIdentityRoutes,
  ...terminalRoutes,
  ...operatorRoutes,
  ...trainingRoutes,
  ...realtimeRoutes,
  ...releaseRoutes,
  ...taxonomyRoutes,
  ...productRoutes,
  ...productMediaRoutes,
  ...productSalesRoutes,
  ...catalogueSearchRoutes,
  ...stockRoutes,
  ...priceRuleRoutes,
  ...cashRoutes,
  ...paymentTenderRoutes,
  ...saleRoutes,
  ...returnRoutes,
  ...refundRoutes,
  ...paymentCorrectionRoutes,
  ...refundLegCorrectionRoutes,
  ...saleUnitRoutes,
  ...promoCodeRoutes,
  ...tradeInRoutes,
  ...receiptRoutes,
  ...refundReceiptRoutes,
  ...journalRoutes,
  ...closureRoutes,
  ...verificationRoutes,
  ...technicalEventRoutes,
  ...archiveExportRoutes,
  ...trainingJournalRoutes,
  ...customerDirectoryRoutes,
  ...customerHistoryRoutes,
  ...customerExportRoutes,
  ...customerAnonymizeRoutes,
  ...customerRecordRoutes,
  ...customerSegmentRoutes,
  ...addressSuggestRoutes,
  ...receiptDeliveryRoutes,
  ...customerMessageRoutes,
  ...documentMailRoutes,
  ...customerDisplayRoutes,
  ...listViewRoutes,
  ...notificationRoutes,
  ...globalSearchRoutes,
  ...helpRoutes,
  ...messengerRoutes,
  ...signatureRoutes,
  ...storedValueBatchRoutes,
  ...cardDesignRoutes,
  ...storedValueRoutes,
  ...statsRoutes,
  ...cardPaymentRoutes,
  ...terminalControlRoutes,
  ...cautionRoutes,
  ...vatCheckRoutes,
  ...vatProofRoutes,
  ...vatRecapRoutes,
  ...todayWidgetRoutes,
  ...paymentSettingsRoutes,
  // Before the invoice routes, whose `/:id` would take `exports` for an invoice.
  ...invoiceExportRoutes,
  ...invoiceRoutes,
  ...invoicingSettingsRoutes,
  ...payoutRoutes,
  ...accountantRoutes,
  ...accountingMappingRoutes,
  ...accountingExportRoutes,
  ...attestationRoutes,
  ...engravingRoutes,
];

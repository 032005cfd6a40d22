import type { ComponentType } from 'react';
import type { SettingsSectionId } from '../navigation/route-table.ts';
import type { BuiltSectionId } from './built-sections.ts';
import { CashSettingsSection } from '../cash/CashSettingsSection';
import { CustomerDisplayPage } from '../customer-display/settings/CustomerDisplayPage';
import { TradesSection } from '../catalogue/taxonomy/TradesSection';
import { CustomerMessagesSection } from '../email/templates/CustomerMessagesSection';
import { PrinterSection } from '../printing/PrinterSection';
import { TicketSection } from '../printing/ReceiptPreview';
import { UpdatesSection } from '../updates/UpdatesSection';
import { DeviceSection } from './DeviceSection';
import { RegisterSection } from './RegisterSection';
import { SupportPage } from '../help/SupportPage';
import { PaymentTendersPage } from './payment-tenders/PaymentTendersPage';
import { StripeSection } from '../card-terminal/settings/StripeSection';
import { GiftCardsSection } from '../stored-value/GiftCardsSection';
import { PromoSection } from '../promo/PromoSection';
import { ClosureScheduleSection } from '../closures/ClosureScheduleSection';
import { AccountingSection } from '../accounting/AccountingSection';
import { AttestationSection } from '../attestation/AttestationSection';

/** The page of each section this build holds. */
const pages = {
  establishment: TradesSection,
  caisse: CashSettingsSection,
  register: RegisterSection,
  device: DeviceSection,
  printer: PrinterSection,
  customerDisplay: CustomerDisplayPage,
  ticket: TicketSection,
  updates: UpdatesSection,
  support: SupportPage,
  customer_messages: CustomerMessagesSection,
  payment_methods: PaymentTendersPage,
  stripe: StripeSection,
  gift_cards: GiftCardsSection,
  promo: PromoSection,
  closure: ClosureScheduleSection,
  accounting: AccountingSection,
  attestation: AttestationSection,
} satisfies Record<BuiltSectionId, ComponentType>;
export const SECTION_PAGES: Partial<Record<SettingsSectionId, ComponentType>> = pages;
export { builtSections } from './built-sections.ts';

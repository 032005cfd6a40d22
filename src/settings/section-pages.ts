import type { ComponentType } from 'react';
import type { SettingsSectionId } from '../navigation/route-table.ts';
import { CashSettingsSection } from '../cash/CashSettingsSection';
import { CustomerDisplayPage } from '../customer-display/settings/CustomerDisplayPage';
import { TradesSection } from '../catalogue/taxonomy/TradesSection';
import { CustomerMessagesSection } from '../email/templates/CustomerMessagesSection';
import { PrinterSection } from '../printing/PrinterSection';
import { TicketSection } from '../printing/ReceiptPreview';
import { DeviceSection } from './DeviceSection';
import { RegisterSection } from './RegisterSection';
import { SupportSection } from './SupportSection';

/** The section pages this build holds; a section of a later area stays out until it lands. */
export const SECTION_PAGES: Partial<Record<SettingsSectionId, ComponentType>> = {
  establishment: TradesSection,
  caisse: CashSettingsSection,
  register: RegisterSection,
  device: DeviceSection,
  printer: PrinterSection,
  customerDisplay: CustomerDisplayPage,
  ticket: TicketSection,
  support: SupportSection,
  customer_messages: CustomerMessagesSection,
};
export const builtSections: ReadonlySet<SettingsSectionId> = new Set(Object.keys(SECTION_PAGES) as SettingsSectionId[]);

import {
  ArrowLeftRight, Banknote, Bike, CalendarCheck, ClipboardList, FilePen, FileText, Landmark, NotebookText, Package,
  PackageCheck, Receipt, ReceiptText, ScrollText, Tag, TicketPercent, Truck, User, Wallet, Wrench, ClipboardCheck,
  type LucideIcon,
} from 'lucide-react';
import type { RecordKind } from '../navigation/records.ts';

/** The glyph of each record kind, in the trail of open panels. */
export const recordIcons: Record<RecordKind, LucideIcon> = {
  sale: Receipt, entry: NotebookText, quote: FilePen, reservation: CalendarCheck, cheque: ScrollText,
  cheque_deposit: Landmark, receipt: PackageCheck, supplier_invoice: ReceiptText, supplier: Truck,
  supplier_order: ClipboardList, customer: User, product: Tag, invoice: FileText, platform_invoice: FileText,
  inventory: ClipboardCheck, stock_movement: ArrowLeftRight, cash_movement: Banknote, promo_code: TicketPercent,
  stored_value: Wallet, object: Bike, work_order: Wrench, special_order: Package,
};

import {
  ArrowLeftRight, Banknote, CalendarCheck, ChartBar, ChartGantt, ClipboardList, FileCheck, FilePen, FileText, Gauge, Globe,
  House, LayoutGrid, NotebookText, Package, Repeat, ScrollText, Settings, ShoppingCart, Truck, Users, Wallet, Wrench,
  type LucideIcon,
} from 'lucide-react';

/** The registry's icon names as drawn glyphs. */
export const screenIcons: Record<string, LucideIcon> = {
  cart: ShoppingCart, wrench: Wrench, 'calendar-check': CalendarCheck, 'chart-gantt': ChartGantt, grid: LayoutGrid,
  'clipboard-list': ClipboardList, 'arrow-left-right': ArrowLeftRight, truck: Truck, gauge: Gauge,
  'notebook-text': NotebookText, 'file-check': FileCheck, repeat: Repeat, globe: Globe, banknote: Banknote,
  'scroll-text': ScrollText, 'chart-bar': ChartBar, users: Users, 'file-pen': FilePen, package: Package,
  document: FileText, wallet: Wallet, house: House, settings: Settings,
};

// Where the after-sale areas mount their parts in the record drawers. An area adds its component
// to a list here; the drawer renders each list in its place, in order.
import type { JournalEntry } from '@tarvo/caisse-core';
import type { ComponentType, ReactNode } from 'react';
import type { SaleRecord } from './sale-record.api.ts';
import { SalePaymentCorrectionAction } from '../corrections/SalePaymentCorrections';
import { RefundLegCorrections } from '../corrections/RefundLegCorrections';

export interface SaleDrawerState {
  saleId: string;
  /** The sale's sealed entry; absent when the drawer was opened from elsewhere and the entry is not (yet) known. */
  entry: JournalEntry | null;
  sale: SaleRecord | undefined;
  refunds: readonly JournalEntry[];
  corrections: readonly JournalEntry[];
  /** Opens a form in the drawer's main column; every other action hides until it closes. */
  openForm(form: ReactNode): void;
  closeForm(): void;
  /** Closes the drawer once the screen has settled: a navigation already under way is left to go. */
  closeDrawer(): void;
}

/** The side column's after-sale buttons (refund, restock, payment corrections). */
export const SALE_ACTIONS: ComponentType<SaleDrawerState>[] = [SalePaymentCorrectionAction];

export interface RefundEntryState {
  refund: JournalEntry;
  /** The entries of the loaded journal, for the refund's own corrections. */
  entries: readonly JournalEntry[];
}

/** Sections of a refund entry's drawer after its legs (its corrections, its restock). */
export const REFUND_ENTRY_SECTIONS: ComponentType<RefundEntryState>[] = [RefundLegCorrections];

import type { JournalEntry } from '@tarvo/caisse-core';
import type { Route } from '../../navigation/routes.ts';
import { drawerKindOf } from './sale-relations.ts';
import { EntryDrawer } from './EntryDrawer';
import { SaleDrawer } from './SaleDrawer';

interface RecordDrawerProps {
  route: Route;
  /** The entry the route names, from the loaded journal or fetched by its id. */
  entry: JournalEntry | null;
  entries: readonly JournalEntry[];
  onClose(): void;
}

/** The drawer of the record the journal's route names: a sale's, else the entry's own. */
export function RecordDrawer({ route, entry, entries, onClose }: RecordDrawerProps) {
  const saleId = typeof route.saleId === 'string' ? route.saleId : entry && drawerKindOf(entry) === 'sale' ? (entry.sale_id ?? null) : null;
  if (saleId) return <SaleDrawer key={saleId} saleId={saleId} entry={entry?.entry_type === 'sale' ? entry : null} entries={entries} onClose={onClose} />;
  if (entry) return <EntryDrawer key={entry.id} entry={entry} entries={entries} onClose={onClose} />;
  return null;
}

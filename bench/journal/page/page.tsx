// The journal's 5,000 entries in its table, two ways, each timed from a change to the rows drawn:
// window.change('filter', n) sets the n-th filter of the cycle and lets the screen's rule pick the
// rows (the period check and the core's filter over every entry); window.change('floor', n) hands
// the table the same rows already picked (the floor: drawing alone).
import { matchesJournalFilter, type JournalEntry, type JournalFilter } from '@tarvo/caisse-core';
import { useMemo, useState } from 'react';
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import { translations } from '../../../src/i18n';
import { namespacesOf } from '../../../src/i18n/on-demand-namespaces';
import { journalFields } from '../../../src/journal/journal-fields';
import { inPeriod } from '../../../src/journal/journal-rows';
import { DataTable } from '../../../src/list-view/DataTable';
import { setActiveCurrency } from '../../../src/money';
import '../../../src/theme.css';
import '../../../src/journal/journal.css';

declare global {
  interface Window {
    change(kind: 'filter' | 'floor', step: number): Promise<{ work: number; drawn: number }>;
  }
}

const TYPES = ['sale', 'sale', 'sale', 'refund', 'cash_in', 'cash_out', 'session_open', 'session_close', 'correction', 'reservation.paid'];
const METHODS = ['cash', 'card', 'card_stripe', 'check'];
const DAY = Date.parse('2026-03-02T08:00:00Z');
const ENTRIES: JournalEntry[] = Array.from({ length: 5000 }, (_, index) => {
  const type = TYPES[index % TYPES.length]!;
  return {
    id: `entry-${index}`,
    sequence_number: 5000 - index,
    terminal_id: `till-${index % 3}`,
    terminal_label: ['Comptoir', 'Atelier', 'Vitrine'][index % 3],
    entry_type: type,
    origin: type.includes('.') ? 'tarvo' : 'retail',
    occurred_at: new Date(DAY - index * 60_000).toISOString(),
    amount_total_cents: type === 'refund' || type === 'cash_out' ? -1500 : 2500 + index,
    operator_user_id: `user-${index % 4}`,
    operator_first_name: ['Camille', 'Louis', 'Nora', 'Yann'][index % 4],
    operator_last_name: 'Martin',
    entry_hash: `${index.toString(16).padStart(8, '0')}abcdef`,
    sale_id: type === 'sale' ? `sale-${index}` : null,
    payload: {
      lines: [{}, {}],
      payments: [{ method: METHODS[index % METHODS.length], amount_cents: 2500 }],
      ...(type === 'refund' ? { mode: index % 20 === 3 ? 'credit_note' : 'cash_back', settlement: { legs: [{ method: 'cash' }] } } : {}),
    },
  };
});
const BOUNDS = { from: new Date(DAY - 5000 * 60_000), to: new Date(DAY + 1) };
const FILTERS: JournalFilter[] = [
  { channel: 'all', kinds: new Set(['sale']), methods: new Set() },
  { channel: 'counter', kinds: new Set(), methods: new Set(['cash', 'check']) },
  { channel: 'all', kinds: new Set(['refund', 'avoir', 'cash_movement']), methods: new Set(), operatorId: 'user-1' },
  { channel: 'all', kinds: new Set(), methods: new Set() },
];
const pick = (filter: JournalFilter) => ENTRIES.filter((entry) => inPeriod(entry, BOUNDS) && matchesJournalFilter(entry, filter));
const PICKED = FILTERS.map(pick);
const NO_RELATED = new Map<string, string>();
const BY_ID = new Map(ENTRIES.map((entry) => [entry.id, entry]));
const time = new Intl.DateTimeFormat('fr-FR', { hour: '2-digit', minute: '2-digit' });
const entryKey = (entry: JournalEntry) => entry.id;

let setState: (state: { kind: 'filter' | 'floor'; step: number }) => void = () => {};

function Journal() {
  const [state, set] = useState<{ kind: 'filter' | 'floor'; step: number }>({ kind: 'floor', step: 3 });
  setState = set;
  const fields = useMemo(() => journalFields(translations.i18n.t, (iso) => time.format(new Date(iso)), BY_ID, NO_RELATED), []);
  const filter = FILTERS[state.step % FILTERS.length]!;
  const rows = useMemo(() => (state.kind === 'filter' ? pick(filter) : PICKED[state.step % FILTERS.length]!), [state, filter]);
  return <DataTable label="Journal" fields={fields} rows={rows} rowKey={entryKey} onOpen={() => {}} prefs={null} grouping={{ key: (entry) => (entry.occurred_at ?? '').slice(0, 10), label: (day) => day }} />;
}

// After the next frame is drawn: a task queued from the frame's callback runs once it is painted.
const afterFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

window.change = async (kind, step) => {
  const start = performance.now();
  flushSync(() => setState({ kind, step }));
  // The change's own work (filtering, render, style and layout, forced) apart from the wait for the screen's refresh.
  void document.getElementById('pane')!.offsetHeight;
  const work = performance.now() - start;
  await afterFrame();
  return { work, drawn: performance.now() - start };
};

setActiveCurrency('EUR');
await translations.changeLanguage('fr');
await translations.loadNamespaces(namespacesOf('journal'));
createRoot(document.getElementById('pane')!).render(<Journal />);
await afterFrame();
document.body.dataset.ready = 'true';

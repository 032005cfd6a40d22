// The same 10,000 rows two ways, each timed to its first frame and per scrolled frame:
// window.mount('table') through the till's list table (layout from preferences, fitting,
// selection boxes, header menus), window.mount('floor') as a bare TanStack Virtual list of the
// same rows and cells (the floor: fixed grid, plain text, no header, no selection).
import { useVirtualizer } from '@tanstack/react-virtual';
import { useState } from 'react';
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import { translations } from '../../../src/i18n';
import { namespacesOf } from '../../../src/i18n/on-demand-namespaces';
import type { Field, ListPref } from '../../../src/list-view/columns';
import { DataTable, ROW_HEIGHT } from '../../../src/list-view/DataTable';
import '../../../src/theme.css';

declare global {
  interface Window {
    mount(kind: 'table' | 'floor'): Promise<number>;
    scrollFrames(steps: number, pixels: number): Promise<{ work: number[]; frames: number[] }>;
    clearPane(): void;
  }
}

interface Article {
  ref: string;
  name: string;
  supplier: string;
  category: string;
  price: number;
  stock: number;
}

const ROWS: Article[] = Array.from({ length: 10_000 }, (_, index) => ({
  ref: `ART-${String(index + 1).padStart(5, '0')}`,
  name: `Article de démonstration numéro ${index + 1}`,
  supplier: ['Cycles Rhône', 'Vélo Distribution', 'Atelier Nord'][index % 3]!,
  category: ['Pneus', 'Freins', 'Éclairage', 'Antivols'][index % 4]!,
  price: 499 + index * 37,
  stock: (index * 7) % 23,
}));
const money = new Intl.NumberFormat('fr-FR', { style: 'currency', currency: 'EUR' });
const FIELDS: Field<Article>[] = [
  { id: 'ref', label: 'Réf.', type: 'id', value: (row) => row.ref, required: true, priority: 1, width: 110, sortable: true },
  { id: 'name', label: 'Désignation', type: 'text', value: (row) => row.name, defaultVisible: true, priority: 1, width: 'flex', sortable: true },
  { id: 'supplier', label: 'Fournisseur', type: 'record', value: (row) => row.supplier, defaultVisible: true, priority: 2, width: 200 },
  { id: 'price', label: 'Prix TTC', type: 'money', value: (row) => row.price, render: (row) => money.format(row.price / 100), defaultVisible: true, priority: 1, width: 130, sortable: true },
  { id: 'stock', label: 'Stock', type: 'number', value: (row) => row.stock, defaultVisible: true, priority: 1, width: 90 },
  { id: 'category', label: 'Rayon', type: 'record', value: (row) => row.category, defaultVisible: true, priority: 1, width: 110 },
];
const rowKey = (row: Article) => row.ref;

function Table() {
  const [prefs, setPrefs] = useState<ListPref | null>(null);
  const [selected, setSelected] = useState<Set<string>>(() => new Set());
  return (
    <DataTable
      label="Articles"
      fields={FIELDS}
      rows={ROWS}
      rowKey={rowKey}
      onOpen={() => {}}
      prefs={prefs}
      onPrefsChange={setPrefs}
      onResize={setPrefs}
      sort={{ field: 'name', dir: 'asc' }}
      onSort={() => {}}
      selection={{ selected, onChange: setSelected }}
    />
  );
}

function Floor() {
  const [scroller, setScroller] = useState<HTMLDivElement | null>(null);
  const virtualizer = useVirtualizer({ count: ROWS.length, getScrollElement: () => scroller, estimateSize: () => ROW_HEIGHT, overscan: 8 });
  return (
    <div ref={setScroller} className="floor-body" data-testid="table-body">
      <div style={{ height: virtualizer.getTotalSize(), position: 'relative' }}>
        {virtualizer.getVirtualItems().map((item) => {
          const row = ROWS[item.index]!;
          return (
            <div key={row.ref} className="floor-row" style={{ height: ROW_HEIGHT, transform: `translateY(${item.start}px)` }}>
              <span>{row.ref}</span>
              <span>{row.name}</span>
              <span>{row.supplier}</span>
              <span>{money.format(row.price / 100)}</span>
              <span>{row.stock}</span>
              <span>{row.category}</span>
            </div>
          );
        })}
      </div>
    </div>
  );
}

const pane = document.getElementById('pane')!;
let root = createRoot(pane);
// After the next frame is drawn: a task queued from the frame's callback runs once it is painted.
const afterFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

window.clearPane = () => {
  root.unmount();
  pane.replaceChildren();
  root = createRoot(pane);
};

window.mount = async (kind) => {
  const start = performance.now();
  flushSync(() => root.render(kind === 'table' ? <Table /> : <Floor />));
  // The table measures its width after mounting and fits its columns: the rows shown are the second render's.
  await afterFrame();
  return performance.now() - start;
};

window.scrollFrames = async (steps, pixels) => {
  const body = pane.querySelector<HTMLElement>('[data-testid="table-body"]')!;
  const work: number[] = [];
  const frames: number[] = [];
  for (let step = 0; step < steps; step += 1) {
    const start = performance.now();
    body.scrollTop += pixels;
    // The virtual lists render on their scroll listener: run it now, then force style and layout,
    // so that the frame's own work is timed apart from the wait for the screen's next refresh.
    body.dispatchEvent(new Event('scroll'));
    void body.offsetHeight;
    work.push(performance.now() - start);
    await afterFrame();
    frames.push(performance.now() - start);
  }
  return { work, frames };
};

await translations.changeLanguage('fr');
await translations.loadNamespaces(namespacesOf('frame'));
document.body.dataset.ready = 'true';

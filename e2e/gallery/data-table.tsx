// The list table alone over sample articles, for looking at it in a real browser: ?lang=en,
// ?group=1 groups the rows by supplier, ?loading=1 shows the table while its first rows load.
import '../../src/theme.css';
import { useState } from 'react';
import { createRoot } from 'react-dom/client';
import { I18nextProvider } from 'react-i18next';
import { Tag } from 'lucide-react';
import { Button, Icon, LocaleProvider } from '../../src/components';
import { translations } from '../../src/i18n';
import { namespacesOf } from '../../src/i18n/on-demand-namespaces';
import type { Field, ListPref } from '../../src/list-view/columns';
import { DEFAULT_PRESETS } from '../../src/list-view/period';
import { DataTable, type TableGrouping, type TableSort } from '../../src/list-view/DataTable';
import { PeriodPicker } from '../../src/list-view/PeriodPicker';
import { installTheme } from '../../src/theme-sheet';

const params = new URLSearchParams(location.search);
const language = params.get('lang') ?? 'fr';
const grouped = params.get('group') === '1';
const loading = params.get('loading') === '1';

interface Article {
  ref: string;
  name: string;
  supplier: string | null;
  note: string;
  price: number;
  stock: number;
}

// Sample labels standing in for what the article list passes.
const LABELS = {
  fr: { ref: 'Réf.', name: 'Désignation', supplier: 'Fournisseur', note: 'Note', price: 'Prix TTC', stock: 'Stock', table: 'Articles', label: 'Étiquettes' },
  en: { ref: 'Ref.', name: 'Name', supplier: 'Supplier', note: 'Note', price: 'Price incl. VAT', stock: 'Stock', table: 'Articles', label: 'Labels' },
}[language === 'fr' ? 'fr' : 'en'];

const money = new Intl.NumberFormat(language, { style: 'currency', currency: 'EUR' });
const fields: Field<Article>[] = [
  { id: 'ref', label: LABELS.ref, type: 'id', value: (row) => row.ref, required: true, priority: 1, width: 110, sortable: true },
  { id: 'name', label: LABELS.name, type: 'text', value: (row) => row.name, defaultVisible: true, priority: 1, width: 'flex', sortable: true },
  { id: 'supplier', label: LABELS.supplier, type: 'record', value: (row) => row.supplier, defaultVisible: true, priority: 2, width: 200 },
  { id: 'note', label: LABELS.note, type: 'text', value: (row) => row.note, defaultVisible: true, priority: 3, width: 200 },
  { id: 'price', label: LABELS.price, type: 'money', value: (row) => row.price, render: (row) => money.format(row.price / 100), defaultVisible: true, priority: 3, width: 130, sortable: true },
  { id: 'stock', label: LABELS.stock, type: 'number', value: (row) => row.stock, defaultVisible: true, priority: 2, width: 90 },
];
const NAMES = ['Chambre à air 700x25', 'Pneu route 28"', 'Patins de frein V-Brake', 'Chaîne 11 vitesses', 'Câble de dérailleur', 'Selle confort', 'Éclairage avant USB', 'Antivol en U'];
const sampleRows: Article[] = Array.from({ length: 300 }, (_, index) => ({
  ref: `ART-${String(index + 1).padStart(4, '0')}`,
  name: NAMES[index % NAMES.length]!,
  supplier: index % 3 === 0 ? null : ['Cycles Rhône', 'Vélo Distribution'][index % 2]!,
  note: '',
  price: 499 + index * 137,
  stock: (index * 7) % 23,
}));

const noSupplier = language === 'fr' ? 'Sans fournisseur' : 'No supplier';
const bySupplier: TableGrouping<Article> = { key: (row) => row.supplier ?? '', label: (key) => key || noSupplier };
const rows = grouped ? [...sampleRows].sort((a, b) => (a.supplier ?? '').localeCompare(b.supplier ?? '')) : sampleRows;

function Gallery() {
  const [selected, setSelected] = useState<Set<string>>(new Set(['ART-0002', 'ART-0003']));
  const [sort, setSort] = useState<TableSort>({ field: 'name', dir: 'asc' });
  const [prefs, setPrefs] = useState<ListPref | null>(null);
  return (
    <div style={{ height: '100vh', boxSizing: 'border-box', padding: 16, display: 'flex', flexDirection: 'column', gap: 12 }}>
      <div>
        <PeriodPicker scope="inventory" presets={[...DEFAULT_PRESETS, 'last-30-days', 'all-time']} onChange={() => {}} />
      </div>
      <DataTable
        label={LABELS.table}
        fields={fields}
        rows={loading ? [] : rows}
        loading={loading}
        rowKey={(row) => row.ref}
        onOpen={() => {}}
        prefs={prefs}
        onPrefsChange={setPrefs}
        onResize={setPrefs}
        grouping={grouped ? bySupplier : undefined}
        rowActions={() => (
          <Button variant="icon" size="sm" label={LABELS.label} onClick={() => {}}>
            <Icon icon={Tag} />
          </Button>
        )}
        sort={sort}
        onSort={setSort}
        selection={{ selected, onChange: setSelected }}
        bulkActions={<Button size="sm">{LABELS.label}</Button>}
      />
    </div>
  );
}

installTheme();
await translations.changeLanguage(language).catch(() => {});
// The list's texts come with the frame, which this page does not load.
await translations.loadNamespaces(namespacesOf('frame'));
createRoot(document.getElementById('root')!).render(
  <I18nextProvider i18n={translations.i18n}>
    <LocaleProvider>
      <Gallery />
    </LocaleProvider>
  </I18nextProvider>,
);
document.body.dataset.ready = 'true';

// The local search engine over 20,000 articles: exact, prefix and fuzzy queries, against a plain
// substring scan of the same folded names (the floor). Prints time per query, the ratio to the
// floor, and the heap the fuzzy fallback's trigram cache holds once filled.
// Run with `npx tsx --expose-gc bench/search/local-search.ts` so the heap can be measured.
import {
  CATALOGUE_FIELDS,
  catalogueDocument,
  clearTrigramCache,
  foldSearch,
  parseQuery,
  planSearch,
  runSearch,
  trigramCacheSize,
  type ProductRecord,
  type SearchDocument,
} from '@tarvo/caisse-core';
import { measure } from '../support/measure.ts';

const ARTICLES = 20_000;
const KINDS = ['Chambre à air', 'Pneu', 'Câble de frein', 'Gaine', 'Plaquettes', 'Chaîne', 'Cassette', 'Pédalier', 'Selle', 'Guidon', 'Potence', 'Casque', 'Antivol', 'Éclairage', 'Bidon', 'Porte-bagages', 'Garde-boue', 'Dérailleur', 'Moyeu', 'Jante'];
const DETAILS = ['route', 'VTT', 'gravel', 'ville', 'enfant', 'carbone', 'alu', 'inox', 'pro', 'confort', 'sport', 'électrique', 'tubeless', 'renforcé', 'léger'];
const SIZES = ['700x25', '700x28', '29"', '27,5"', '26"', '11 vitesses', '12 vitesses', 'S', 'M', 'L', '160 mm', '203 mm'];
const BRANDS = ['Michelin', 'Shimano', 'Jagwire', 'Continental', 'Schwalbe', 'Sram', 'Look', 'Abus', 'Brooks', 'Zéfal'];

function article(index: number): ProductRecord {
  // Every kind meets every detail and size; a model code of its own makes each name distinct,
  // as in a real catalogue, so the trigram cache sees one new word per article.
  const kind = KINDS[index % KINDS.length]!;
  const detail = DETAILS[Math.floor(index / KINDS.length) % DETAILS.length]!;
  const size = SIZES[Math.floor(index / (KINDS.length * DETAILS.length)) % SIZES.length]!;
  return {
    id: `p${index}`,
    name: `${kind} ${detail} ${size} M${index}`,
    brand: BRANDS[Math.floor(index / 7) % BRANDS.length]!,
    reference: `REF-${index}`,
    barcode: String(3_000_000_000_000 + index * 37),
    variants: [],
  } as unknown as ProductRecord;
}

const items = Array.from({ length: ARTICLES }, (_, index) => article(index));
const documents = new Map<ProductRecord, SearchDocument>(items.map((item) => [item, catalogueDocument(item)]));
const documentOf = (item: ProductRecord) => documents.get(item)!;
const names = items.map((item) => foldSearch(item.name));

let sink = 0;
const QUERIES = [
  { kind: 'exact', text: 'chambre air 700x28' },
  { kind: 'prefix', text: 'plaq' },
  { kind: 'fuzzy', text: 'dérialleur' },
];
for (const { kind, text } of QUERIES) {
  const plan = planSearch(parseQuery(text), CATALOGUE_FIELDS);
  const result = runSearch(plan, items, documentOf);
  const engine = measure(() => (sink += runSearch(plan, items, documentOf).hits.length));
  const term = parseQuery(text).words[0]!;
  const floor = measure(() => (sink += names.filter((name) => name.includes(term)).length));
  console.log(
    `local search ${kind.padEnd(6)} "${text}": ${result.hits.length} hits (${result.mode}), ` +
      `${(engine / 1e6).toFixed(2)} ms/query, substring scan ${(floor / 1e6).toFixed(2)} ms, ratio ${(engine / floor).toFixed(1)}×`,
  );
}

const gc = (globalThis as { gc?: () => void }).gc;
if (gc) {
  clearTrigramCache();
  gc();
  const before = process.memoryUsage().heapUsed;
  runSearch(planSearch(parseQuery('dérialleur'), CATALOGUE_FIELDS), items, documentOf);
  gc();
  const after = process.memoryUsage().heapUsed;
  const entries = trigramCacheSize();
  console.log(`fuzzy trigram cache: ${entries.words} words and ${entries.texts} texts, ${((after - before) / 1024 / 1024).toFixed(1)} MiB of heap`);
} else {
  console.log('fuzzy trigram cache: run with --expose-gc to measure its heap');
}
if (sink === 0.5) console.log(sink);

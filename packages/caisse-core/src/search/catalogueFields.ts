// What of an article the local search looks at.
import type { ProductRecord } from '../catalogue/productRecord.ts';
import { foldSearch } from '../text/searchFold.ts';
import type { FieldSet, SearchDocument, SearchField } from './plan.ts';

const ARTICLE_FIELDS: readonly SearchField[] = [
  { name: 'name', kind: 'text', fuzzy: true },
  { name: 'brand', kind: 'text', fuzzy: true },
  { name: 'reference', kind: 'identifier' },
  { name: 'barcode', kind: 'identifier', barcode: true },
  { name: 'variantLabel', kind: 'text' },
  { name: 'variantBarcode', kind: 'identifier', barcode: true },
];

const catalogueSet = (fields: readonly SearchField[]): FieldSet => ({ fields, nameField: 'name', wordStartFields: ['name', 'brand'] });

/** Where supplier links are not loaded. */
export const CATALOGUE_FIELDS = catalogueSet(ARTICLE_FIELDS);
/** Where supplier links are loaded: a supplier's reference finds the article too. */
export const CATALOGUE_FIELDS_WITH_SUPPLIERS = catalogueSet([...ARTICLE_FIELDS, { name: 'supplierSku', kind: 'identifier' }]);

const folded = (texts: readonly (string | null | undefined)[]) =>
  texts.filter((text): text is string => typeof text === 'string' && text.trim() !== '').map((text) => foldSearch(text.trim()));

/** The folded texts of an article (its live variants only); supplier references when the caller has them. */
export function catalogueDocument(product: ProductRecord, supplierSkus: readonly string[] = []): SearchDocument {
  return {
    name: folded([product.name]),
    brand: folded([product.brand]),
    reference: folded([product.reference]),
    barcode: folded([product.barcode]),
    variantLabel: folded(product.variants.map((variant) => variant.label)),
    variantBarcode: folded(product.variants.map((variant) => variant.barcode)),
    supplierSku: folded(supplierSkus),
  };
}

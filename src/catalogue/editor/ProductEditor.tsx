import { Callout } from '../../components';
import { ClassificationSection } from './ClassificationSection.tsx';
import { FactsSection, SaleSection, ServiceSection } from './DetailSections.tsx';
import type { SectionProps } from './editor-parts.tsx';
import { GeneralSection } from './GeneralSection.tsx';
import { DocumentsSection, PhotoSection } from './MediaSections.tsx';
import { PackSection } from './PackSection.tsx';
import { StockSection } from './StockSection.tsx';
import './editor.css';

/** Marks whose section shows the message beside them; any other message shows above the form. */
const SHOWN_IN_PLACE = new Set([
  'name', 'barcode', 'price', 'vatRate', 'purchasePrice', 'ecoPart', 'classification', 'stock', 'variants', 'channels', 'photo', 'documents',
  'reference', 'brand', 'modelYear', 'msrp', 'serviceLifeYears', 'labourMinutes', 'reorderPoint', 'reorderQuantity', 'vatScheme', 'pack',
]);
const shownInPlace = (mark: string) => SHOWN_IN_PLACE.has(mark) || mark.startsWith('variant:') || mark.startsWith('slot:');

/** The fields of the editor, laid out for the page or the drawer. */
export function ProductEditorFields({ editor, product }: SectionProps) {
  const { draft } = editor;
  const unplaced = editor.messageText !== null && !editor.marks.some(shownInPlace);
  return (
    <div className="tv-product-editor__fields">
      {unplaced && (
        <Callout tone="error" testId="product-error">
          {editor.messageText}
        </Callout>
      )}
      <GeneralSection editor={editor} product={product} />
      {draft.type === 'consumable' && <ClassificationSection editor={editor} />}
      {draft.type === 'pack' ? <PackSection editor={editor} /> : <StockSection editor={editor} product={product} />}
      {draft.type === 'service' && <ServiceSection editor={editor} />}
      <FactsSection editor={editor} />
      {draft.type !== 'pack' && <SaleSection editor={editor} />}
      <PhotoSection editor={editor} product={product} />
      {draft.type !== 'pack' && <DocumentsSection editor={editor} product={product} />}
    </div>
  );
}

import type { ProductRecord } from '@tarvo/caisse-core';
import { useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Drawer, Spinner, Text, useDirtyCloseGuard } from '../../components';
import { useNavigation } from '../../shell/navigation-state.tsx';
import { useProduct } from '../products.api.ts';
import type { EditorInputs } from './draft.ts';
import { ArticleActions } from './ArticleActions.tsx';
import { ProductEditorFields } from './ProductEditor.tsx';
import { useProductEditor } from './use-product-editor.ts';

const NO_INPUTS: EditorInputs = {};

/** After a refusal, the first marked field comes into view. */
function useScrollToMarked(marks: string[]) {
  const root = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (marks.length === 0) return;
    const first = root.current?.querySelector('[aria-invalid="true"], [data-invalid]');
    first?.scrollIntoView?.({ block: 'center', behavior: 'smooth' });
  }, [marks]);
  return root;
}

interface EditorBodyProps {
  product: ProductRecord | null;
  inputs: EditorInputs;
  onSaved(id: string): void;
  onCancel(): void;
  children: (parts: { fields: React.ReactNode; actions: React.ReactNode; requestClose(): void }) => React.ReactNode;
}

function EditorBody({ product, inputs, onSaved, onCancel, children }: EditorBodyProps) {
  const { t } = useTranslation();
  const editor = useProductEditor(product, inputs, onSaved);
  const guarded = useDirtyCloseGuard(editor.isDirty, editor.save);
  const root = useScrollToMarked(editor.marks);
  const actions = (
    <div className="tv-product-editor__actions">
      <Button variant="ghost" onClick={() => guarded(onCancel)}>
        {t('product.cancel')}
      </Button>
      <Button variant="primary" onClick={() => void editor.save()} disabled={editor.saving} testId="product-save">
        {editor.saving ? t('product.saving') : t('product.save')}
      </Button>
    </div>
  );
  return children({
    requestClose: () => guarded(onCancel),
    fields: (
      <div ref={root}>
        <ProductEditorFields editor={editor} product={product} />
      </div>
    ),
    actions,
  });
}

/** The editor as the catalogue's page: a new article, or the one of the route. */
export function ProductEditorPage() {
  const { t } = useTranslation();
  const { route, navigate } = useNavigation();
  const productId = route.view === 'article' && typeof route.productId === 'string' ? route.productId : null;
  const product = useProduct(productId);
  const toList = () => navigate({ screen: 'catalogue', view: 'liste' });
  const saved = (id: string) => navigate({ screen: 'catalogue', view: 'article', productId: id });
  if (productId && product.isPending) return <Spinner />;
  if (productId && product.isError) return <Callout tone="error">{t('product.error_not_found')}</Callout>;
  const record = product.data ?? null;
  return (
    <div className="tv-product-editor tv-product-editor--page" data-testid="product-editor">
      <EditorBody key={record?.updated_at ?? 'new'} product={record} inputs={NO_INPUTS} onSaved={saved} onCancel={toList}>
        {({ fields, actions }) => (
          <>
            <header className="tv-product-editor__header">
              <Text as="h2" size="section" weight="semibold">
                {record ? record.name : t('product.title_new')}
              </Text>
              {record && <ArticleActions product={record} onDeleted={toList} />}
              {actions}
            </header>
            {fields}
          </>
        )}
      </EditorBody>
    </div>
  );
}

/** The editor as a drawer, opened from the till, a receipt or a special order. */
export function ProductEditorDrawer({ open, product, inputs = NO_INPUTS, onClose }: { open: boolean; product: ProductRecord | null; inputs?: EditorInputs; onClose(savedId: string | null): void }) {
  const { t } = useTranslation();
  if (!open) return null;
  return (
    <EditorBody product={product} inputs={inputs} onSaved={(id) => onClose(id)} onCancel={() => onClose(null)}>
      {({ fields, actions, requestClose }) => (
        // Escape, the backdrop and the close button ask first, as Cancel does, when there are changes.
        <Drawer open width="lg" title={product ? product.name : t('product.title_new')} onClose={requestClose} footer={actions} testId="product-editor-drawer">
          <div className="tv-product-editor">{fields}</div>
        </Drawer>
      )}
    </EditorBody>
  );
}

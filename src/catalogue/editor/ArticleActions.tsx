import { useQueryClient } from '@tanstack/react-query';
import type { ProductRecord } from '@tarvo/caisse-core';
import { Archive, ArchiveRestore, ArrowLeftRight, Star, Trash2 } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Dialog, Text, pushToast } from '../../components';
import { keyFor } from '../../errors/code-table.ts';
import { usePermissions } from '../../permissions/use-permissions.ts';
import { callService } from '../../services/remote-call.ts';
import { StockAdjustDrawer } from '../../stock/StockAdjustDrawer';
import { pathPart } from '../products.api.ts';
import { refreshArticle } from './product-writer.ts';
import { articleActionErrors } from './refusals.ts';

type Action = 'favorite' | 'unfavorite' | 'archive' | 'unarchive' | 'delete';

const CALLS: Record<Action, { method: 'POST' | 'DELETE'; suffix: string }> = {
  favorite: { method: 'POST', suffix: '/favorite' },
  unfavorite: { method: 'DELETE', suffix: '/favorite' },
  archive: { method: 'POST', suffix: '/archive' },
  unarchive: { method: 'POST', suffix: '/unarchive' },
  delete: { method: 'DELETE', suffix: '' },
};

/** Counted stock moves through the ledger: goods counted by quantity, never a service or a pack. */
const movesStock = (product: ProductRecord) => product.type === 'consumable' && !product.tracks_units;

/** Stock movement, favourite, archive or restore, and delete a saved article; a refusal reads as its text. */
export function ArticleActions({ product, onDeleted }: { product: ProductRecord; onDeleted(): void }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const canAdjust = usePermissions().has('can_adjust_stock');
  const [busy, setBusy] = useState(false);
  const [confirmDelete, setConfirmDelete] = useState(false);
  const [adjusting, setAdjusting] = useState(false);

  const run = async (action: Action) => {
    setBusy(true);
    try {
      const { method, suffix } = CALLS[action];
      await callService(`/products/${pathPart(product.id)}${suffix}`, { method });
      refreshArticle(queryClient, product.id);
      if (action === 'delete') onDeleted();
    } catch (error) {
      pushToast({ tone: 'error', message: t(keyFor(articleActionErrors, error), { count: 12 }) });
    } finally {
      setBusy(false);
      setConfirmDelete(false);
    }
  };

  return (
    <>
      {canAdjust && movesStock(product) && (
        <Button variant="ghost" size="sm" onClick={() => setAdjusting(true)} testId="product-adjust-stock">
          <ArrowLeftRight size={16} /> {t('stock_adjust.title')}
        </Button>
      )}
      {adjusting && <StockAdjustDrawer open fixedProductId={product.id} onClose={() => setAdjusting(false)} />}
      <Button variant="ghost" size="sm" disabled={busy} pressed={product.is_favorite} onClick={() => void run(product.is_favorite ? 'unfavorite' : 'favorite')} testId="product-favorite">
        <Star size={16} /> {t(product.is_favorite ? 'product.action_unfavorite' : 'product.action_favorite')}
      </Button>
      <Button variant="ghost" size="sm" disabled={busy} onClick={() => void run(product.archived_at ? 'unarchive' : 'archive')} testId="product-archive">
        {product.archived_at ? <ArchiveRestore size={16} /> : <Archive size={16} />} {t(product.archived_at ? 'product.action_unarchive' : 'product.action_archive')}
      </Button>
      <Button variant="ghost" size="sm" tone="negative" disabled={busy} onClick={() => setConfirmDelete(true)} testId="product-delete">
        <Trash2 size={16} /> {t('product.action_delete')}
      </Button>
      <Dialog
        open={confirmDelete}
        title={t('product.delete_title')}
        onClose={() => setConfirmDelete(false)}
        footer={
          <>
            <Button variant="ghost" onClick={() => setConfirmDelete(false)}>
              {t('product.cancel')}
            </Button>
            <Button variant="primary" tone="negative" disabled={busy} onClick={() => void run('delete')} testId="product-delete-confirm">
              {t('product.action_delete')}
            </Button>
          </>
        }
      >
        <Text>{t('product.delete_body', { name: product.name })}</Text>
      </Dialog>
    </>
  );
}

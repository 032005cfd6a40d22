import { useQuery } from '@tanstack/react-query';
import type { ProductDocumentRecord } from '@tarvo/caisse-core';
import { FileText, Link2 } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { Button, Card, Icon, Text, VStack, pushToast } from '../components';
import { downloadFromUrl, openExternal } from '../documents/document.service.ts';
import { usePermissions } from '../permissions/use-permissions.ts';
import { callService } from '../services/remote-call.ts';
import { queryKey } from '../services/query-keys.ts';
import { useSession } from '../services/session.service.ts';
import { storedTraining } from '../services/stored-identity.ts';
import { useDocumentEmailSender } from './document-email-sender.ts';
import { knownAddressOf } from './email-address.ts';
import { RecipientField } from './RecipientField';
import { progressLabel, sentText } from './send-labels.ts';
import { useEmailAvailable } from './use-email-available.ts';
import './email.css';

export interface SaleArticle {
  product_id: string;
  name: string;
}

interface ProductDocumentsPanelProps {
  saleId: string;
  /** The sale's articles in their order on the sale. */
  articles: readonly SaleArticle[];
  customerEmail?: string | null;
  /** The till's success screen or the sale drawer. */
  place: 'success' | 'drawer';
}

/** Distinct ids, sorted, so that one sale always asks the same question. */
export const productIdsParameter = (articles: readonly SaleArticle[]) => [...new Set(articles.map((article) => article.product_id))].sort().join(',');

/** The documents in the order of their article on the sale. */
export function orderedDocuments(documents: readonly ProductDocumentRecord[], articles: readonly SaleArticle[]): ProductDocumentRecord[] {
  const position = (id: string) => articles.findIndex((article) => article.product_id === id);
  return documents.filter((document) => position(document.product_id) >= 0).sort((a, b) => position(a.product_id) - position(b.product_id));
}

/** The host of a link, left out when it says nothing more than the name. */
export function siteOf(document: ProductDocumentRecord, name: string): string | null {
  if (document.source !== 'link' || !document.url) return null;
  try {
    const host = new URL(document.url).host;
    return host && host !== name ? host : null;
  } catch {
    return null;
  }
}

function useSaleDocuments(articles: readonly SaleArticle[]) {
  const { token } = useSession();
  const { has } = usePermissions();
  const ids = productIdsParameter(articles);
  return useQuery({
    queryKey: queryKey('productDocuments', token, ids),
    enabled: token !== null && ids !== '' && has('can_view_catalogue') && storedTraining() === null,
    queryFn: () => callService<ProductDocumentRecord[]>(`/product-documents?product_ids=${encodeURIComponent(ids)}`),
  });
}

/** The manuals and declarations of a sale's articles, to open or to e-mail to the customer. */
export function ProductDocumentsPanel({ saleId, articles, customerEmail, place }: ProductDocumentsPanelProps) {
  const { t } = useTranslation();
  const documents = orderedDocuments(useSaleDocuments(articles).data ?? [], articles);
  const available = useEmailAvailable();
  if (documents.length === 0) return null;

  const open = async (document: ProductDocumentRecord, name: string) => {
    try {
      const { url } = await callService<{ url: string }>(`/product-documents/${encodeURIComponent(document.id)}/url`);
      if (document.source === 'link') await openExternal(url);
      else await downloadFromUrl(url, name);
    } catch {
      pushToast({ tone: 'error', message: t('product_documents.open_failed') });
    }
  };

  return (
    <Card testId="product-documents-panel">
      <VStack gap="sm">
        <Text weight="semibold">{t('product_documents.panel_title')}</Text>
        {documents.map((document) => {
          const name = document.file_name ?? document.label ?? document.url ?? '';
          const article = articles.find((line) => line.product_id === document.product_id)?.name;
          const detail = [t(`product_documents.kinds.${document.kind}`), siteOf(document, name), article].filter(Boolean).join(' · ');
          return (
            <button key={document.id} type="button" className="tv-email__document" onClick={() => void open(document, name)} data-testid="product-document-row">
              <Icon icon={document.source === 'link' ? Link2 : FileText} />
              <span className="tv-email__document-words">
                <Text weight="medium">{name}</Text>
                <Text size="caption" tone="muted">
                  {detail}
                </Text>
              </span>
            </button>
          );
        })}
        {available && <DocumentsEmail saleId={saleId} customerEmail={customerEmail} place={place} />}
      </VStack>
    </Card>
  );
}

function DocumentsEmail({ saleId, customerEmail, place }: Pick<ProductDocumentsPanelProps, 'saleId' | 'customerEmail' | 'place'>) {
  const { t } = useTranslation();
  const sender = useDocumentEmailSender({ kind: 'product_documents', id: saleId });
  const known = knownAddressOf(customerEmail);
  if (place === 'drawer' && known) {
    const detail = progressLabel(sender.state, t) ?? (sender.state.kind === 'sent' ? sentText(sender.state, t) : sender.state.kind === 'error' ? sender.state.message : known);
    return (
      <VStack gap="xs">
        <Button variant="secondary" softDisabled={sender.state.kind === 'sent'} disabled={sender.state.kind === 'sending' || sender.state.kind === 'queued'} onClick={() => sender.state.kind !== 'sent' && sender.send()} testId="product-documents-email">
          {t('email.send')}
        </Button>
        <Text size="caption" tone={sender.state.kind === 'error' ? 'danger' : 'muted'}>
          {detail}
        </Text>
      </VStack>
    );
  }
  return (
    <RecipientField
      target={{ kind: 'product_documents', id: saleId }}
      sender={sender}
      knownAddress={customerEmail}
      label={t('product_documents.email_label')}
      note={place === 'success' ? t('product_documents.links_note') : undefined}
      allowChange
      testId="product-documents-recipient"
    />
  );
}

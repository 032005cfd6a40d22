import type { QueryClient } from '@tanstack/react-query';
import type { ProductDocumentKind, ProductDocumentRecord, ProductRecord, ProductSuggestBody, ProductSuggestion } from '@tarvo/caisse-core';
import { errorFromResponse } from '../../errors/service-error.ts';
import { apiFetch, apiUrl } from '../../services/api.ts';
import { callService } from '../../services/remote-call.ts';
import { currentToken } from '../../services/stored-identity.ts';
import { pathPart } from '../products.api.ts';
import type { BarcodeEntry } from './barcode.ts';
import type { PreparedPhoto } from './photo.ts';
import type { ProductWriter } from './save-run.ts';

// The editor's calls to the service.

/** A multipart form to the service; a refusal is raised with the answer's message, as every call. */
async function sendForm<T>(path: string, form: FormData): Promise<T> {
  const token = currentToken();
  const response = await apiFetch(apiUrl(path), { method: 'POST', body: form, headers: token ? { Authorization: `Bearer ${token}` } : {} });
  if (!response.ok) throw await errorFromResponse(response);
  return (await response.json()) as T;
}

/** Drops an article's cached detail and refreshes the catalogue lists. */
export function refreshArticle(queryClient: QueryClient, id: string): void {
  void queryClient.invalidateQueries({ predicate: (query) => query.queryKey[0] === 'product-detail' && query.queryKey.includes(id) });
  void queryClient.invalidateQueries({ queryKey: ['products'] });
}

export function productWriter(queryClient: QueryClient): ProductWriter {
  return {
    create: (body) => callService<ProductRecord>('/products', { method: 'POST', body }),
    update: (id, body) => callService<ProductRecord>(`/products/${pathPart(id)}`, { method: 'PUT', body }),
    putVariants: (id, variants) => callService<ProductRecord>(`/products/${pathPart(id)}/variants`, { method: 'PUT', body: { variants } }),
    refresh: (id) => refreshArticle(queryClient, id),
  };
}

export function uploadPhoto(productId: string, photo: PreparedPhoto): Promise<ProductRecord> {
  const form = new FormData();
  form.set('file', photo.file, photo.file.name);
  if (photo.isCutout) form.set('isCutout', 'true');
  else if (photo.background) form.set('background', photo.background);
  return sendForm(`/products/${pathPart(productId)}/image`, form);
}

export const removePhoto = (productId: string) => callService<ProductRecord>(`/products/${pathPart(productId)}/image`, { method: 'DELETE' });
export const photoFromBarcode = (productId: string, barcode: string) =>
  callService<ProductRecord>(`/products/${pathPart(productId)}/image/from-ean`, { method: 'POST', body: { barcode } });

export type StagedDocument = { kind: ProductDocumentKind } & ({ file: File } | { url: string; label: string });

export function attachDocument(productId: string, document: StagedDocument): Promise<unknown> {
  if ('file' in document) {
    const form = new FormData();
    form.set('product_id', productId);
    form.set('kind', document.kind);
    form.set('file', document.file, document.file.name);
    return sendForm('/product-documents', form);
  }
  return callService('/product-documents/link', {
    method: 'POST',
    body: { product_id: productId, kind: document.kind, url: document.url, ...(document.label.trim() ? { label: document.label } : {}) },
  });
}

export const fetchProductDocuments = (productId: string) => callService<ProductDocumentRecord[]>(`/product-documents?product_ids=${encodeURIComponent(productId)}`);
export const fetchDocumentUrl = (id: string) => callService<{ url: string }>(`/product-documents/${pathPart(id)}/url`);
export const detachDocument = (id: string) => callService<void>(`/product-documents/${pathPart(id)}`, { method: 'DELETE' });

export const fetchBarcodeEntry = (code: string, language: string) =>
  callService<BarcodeEntry>(`/products/enrichment/ean/${pathPart(code)}?locale=${encodeURIComponent(language.slice(0, 2))}`);

export const fetchProposal = (body: ProductSuggestBody, language: string) =>
  callService<ProductSuggestion>(`/products/suggest?locale=${encodeURIComponent(language.slice(0, 2))}`, { method: 'POST', body });

/** The service hands out its own files by path; a full address (a link, a store) stays as it is. */
export const mediaUrl = (url: string) => (/^https?:\/\//i.test(url) ? url : apiUrl(url));

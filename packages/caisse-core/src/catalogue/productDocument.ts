import { z } from 'zod';

export const PRODUCT_DOCUMENT_KINDS = ['notice', 'declaration_ce', 'other'] as const;
export type ProductDocumentKind = (typeof PRODUCT_DOCUMENT_KINDS)[number];
export const PRODUCT_DOCUMENT_MAX_BYTES = 10_485_760;
export const PRODUCT_DOCUMENT_LIMIT = 10;
export const PRODUCT_DOCUMENT_URL_MAX = 2000;
export const PRODUCT_DOCUMENT_LABEL_MAX = 120;

const WEB_ADDRESS = /^https?:\/\/([^/?#]*)/i;

/** Whether a web address may be attached: http(s), a host, no blank and no credentials in it. */
export function isAttachableUrl(text: string): boolean {
  if (text.length < 1 || text.length > PRODUCT_DOCUMENT_URL_MAX || /\s/.test(text)) return false;
  const authority = WEB_ADDRESS.exec(text)?.[1];
  if (authority === undefined || authority.includes('@')) return false;
  const host = authority.replace(/:\d*$/, '');
  return /^(\[[0-9a-f:.]+\]|[\p{L}\p{N}.-]+)$/iu.test(host) && !host.startsWith('.');
}

export const productDocumentKindField = () => z.enum(PRODUCT_DOCUMENT_KINDS, { error: 'INVALID_PRODUCT_DOCUMENT_KIND' });

/** Body of POST /product-documents/link. */
export const productDocumentLinkSchema = z.object({
  product_id: z.string({ error: 'PRODUCT_NOT_FOUND' }).min(1, { error: 'PRODUCT_NOT_FOUND' }),
  kind: productDocumentKindField(),
  url: z.string({ error: 'INVALID_PRODUCT_DOCUMENT_URL' }).trim().refine(isAttachableUrl, { error: 'INVALID_PRODUCT_DOCUMENT_URL' }),
  label: z
    .string({ error: 'INVALID_PRODUCT_DOCUMENT_LABEL' })
    .trim()
    .max(PRODUCT_DOCUMENT_LABEL_MAX, { error: 'INVALID_PRODUCT_DOCUMENT_LABEL' })
    .transform((label) => (label === '' ? null : label))
    .optional(),
});
export type ProductDocumentLink = z.infer<typeof productDocumentLinkSchema>;

export type DocumentFileRefusal = 'FILE_EMPTY' | 'FILE_TOO_LARGE' | 'FILE_NOT_PDF';

/** The first thing wrong with a file offered as a product document, by its declared type and size. */
export function documentFileRefusal(file: { type: string; size: number }): DocumentFileRefusal | null {
  if (file.size < 1) return 'FILE_EMPTY';
  if (file.size > PRODUCT_DOCUMENT_MAX_BYTES) return 'FILE_TOO_LARGE';
  if (file.type !== 'application/pdf') return 'FILE_NOT_PDF';
  return null;
}

/** A product document as read. */
export interface ProductDocumentRecord {
  id: string;
  product_id: string;
  kind: ProductDocumentKind;
  /** `file`: a stored PDF, fetched through GET /product-documents/{id}/url; `link`: a web address. */
  source: 'file' | 'link';
  file_name: string | null;
  size_bytes: number | null;
  url: string | null;
  label: string | null;
  created_at: string;
}

export const PRODUCT_IMAGE_TYPES = ['image/jpeg', 'image/png', 'image/webp'] as const;
export const PRODUCT_IMAGE_MAX_BYTES = 5_242_880;
/** A photo's background colour: # and six upper-case hexadecimal digits. */
export const IMAGE_BACKGROUND = /^#[0-9A-F]{6}$/;

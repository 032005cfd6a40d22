import { isIP } from 'node:net';
import { randomUUID } from 'node:crypto';
import {
  documentFileRefusal,
  IMAGE_BACKGROUND,
  PRODUCT_DOCUMENT_LIMIT,
  PRODUCT_DOCUMENT_MAX_BYTES,
  PRODUCT_IMAGE_MAX_BYTES,
  productDocumentKindField,
  productDocumentLinkSchema,
  type ProductDocumentRecord,
} from '@tarvo/caisse-core';
import { z } from 'zod';
import type { Db } from '../../db/database.ts';
import { ApiError } from '../../http/errors.ts';
import { sniffType, type Upload } from '../../http/multipart.ts';
import { route, type Route, type RouteContext, type Services } from '../../http/routes.ts';
import { readStoredFile, removeFile, serveFile, storeFile } from './files.ts';
import { productRow, readProduct, shownTo } from './store.ts';

// Photos and documents of articles. Every file is judged by its content, never by its name or
// declared type. Nothing here reaches outside the machine: the barcode database and downloads
// from a web address answer that they are unavailable.

/** Room for the form's boundaries and fields around the largest file. */
const FORM_OVERHEAD = 64 * 1024;

const read = { access: 'session' as const, permission: 'can_view_catalogue' as const };
const write = { access: 'session' as const, permission: 'can_edit_catalogue' as const };
const shopOf = (context: RouteContext<unknown>) => context.session!.establishmentId;

function setImage(context: RouteContext<unknown>, id: string, file: string | null, background: string | null, cutout: boolean) {
  const { db } = context.services;
  const row = productRow(db, shopOf(context), id);
  db.prepare('UPDATE products SET image_file = ?, image_background = ?, image_cutout = ?, updated_at = ? WHERE id = ?').run(
    file,
    background,
    cutout ? 1 : 0,
    context.services.now().toISOString(),
    id,
  );
  removeFile(context.services, row.image_file as string | null);
  context.changed('catalogue.changed');
  return { body: shownTo(context.session!, readProduct(db, shopOf(context), id)) };
}

function uploadedImage(upload: Upload) {
  const file = upload.files.file;
  if (!file || file.data.length === 0) throw new ApiError(400, 'FILE_EMPTY');
  if (file.data.length > PRODUCT_IMAGE_MAX_BYTES) throw new ApiError(413, 'FILE_TOO_LARGE');
  const type = sniffType(file.data);
  if (type !== 'image/jpeg' && type !== 'image/png' && type !== 'image/webp') throw new ApiError(415, 'FILE_NOT_IMAGE');
  const background = upload.fields.background ?? null;
  if (background !== null && !IMAGE_BACKGROUND.test(background)) throw new ApiError(400, 'INVALID_IMAGE_BACKGROUND');
  return { type, data: file.data, background, cutout: upload.fields.isCutout === 'true' } as const;
}

/** Loopback, private, link-local and other non-public addresses, which a download must never reach. */
export function isPrivateHost(host: string): boolean {
  const bare = host.replace(/^\[|\]$/g, '').toLowerCase();
  if (bare === 'localhost' || bare.endsWith('.localhost') || bare.endsWith('.local') || bare.endsWith('.internal')) return true;
  const family = isIP(bare);
  if (family === 4) {
    const [a, b] = bare.split('.').map(Number) as [number, number];
    return a === 0 || a === 10 || a === 127 || (a === 100 && b >= 64 && b <= 127) || (a === 169 && b === 254) || (a === 172 && b >= 16 && b <= 31) || (a === 192 && b === 168) || a >= 224;
  }
  if (family === 6) {
    const mapped = /^::ffff:(\d+\.\d+\.\d+\.\d+)$/.exec(bare);
    if (mapped) return isPrivateHost(mapped[1]!);
    return bare === '::' || bare === '::1' || /^f[cd]/.test(bare) || /^fe[89ab]/.test(bare);
  }
  return false;
}

const fromUrlBody = z.object({ url: z.string({ error: 'INVALID_IMAGE_URL' }).trim().min(1, { error: 'INVALID_IMAGE_URL' }).max(2048, { error: 'INVALID_IMAGE_URL' }) });
const fromEanBody = z.object({ barcode: z.string({ error: 'INVALID_BARCODE' }).trim().min(1, { error: 'INVALID_BARCODE' }) });

export interface DocumentRow {
  id: string;
  product_id: string;
  kind: ProductDocumentRecord['kind'];
  source: 'file' | 'link';
  stored_file: string | null;
  file_name: string | null;
  size_bytes: number | null;
  url: string | null;
  label: string | null;
  created_at: string;
}

const documentRecord = ({ stored_file: _stored, ...row }: DocumentRow): ProductDocumentRecord => row;

/**
 * A signed address of a document's file on the document store, for `lifetimeSeconds` or the store's
 * own lifetime. The file is read when fetched, so a detached document is no longer served.
 */
export function publishDocumentFile(services: Services, row: Pick<DocumentRow, 'stored_file' | 'file_name'>, lifetimeSeconds?: number): string {
  const stored = row.stored_file!;
  return services.documents.publish({ bytes: () => readStoredFile(services, stored), contentType: 'application/pdf', fileName: row.file_name ?? 'document.pdf' }, lifetimeSeconds);
}

function documentRow(db: Db, establishmentId: string, id: string): DocumentRow {
  const row = db.prepare('SELECT * FROM product_documents WHERE id = ? AND establishment_id = ?').get(id, establishmentId) as DocumentRow | undefined;
  if (!row) throw new ApiError(404, 'DOCUMENT_NOT_FOUND');
  return row;
}

function insertDocument(context: RouteContext<unknown>, productId: string, fields: Omit<DocumentRow, 'id' | 'product_id' | 'created_at'>) {
  const { db } = context.services;
  const product = db.prepare('SELECT id FROM products WHERE id = ? AND establishment_id = ?').get(productId, shopOf(context));
  if (!product) throw new ApiError(404, 'PRODUCT_NOT_FOUND');
  const { count } = db.prepare('SELECT COUNT(*) AS count FROM product_documents WHERE product_id = ?').get(productId) as { count: number };
  if (count >= PRODUCT_DOCUMENT_LIMIT) throw new ApiError(409, 'PRODUCT_DOCUMENT_LIMIT', String(PRODUCT_DOCUMENT_LIMIT));
  const row: DocumentRow = { ...fields, id: randomUUID(), product_id: productId, created_at: context.services.now().toISOString() };
  db.prepare(
    `INSERT INTO product_documents (id, establishment_id, product_id, kind, source, stored_file, file_name, size_bytes, url, label, created_at)
     VALUES (@id, @establishment_id, @product_id, @kind, @source, @stored_file, @file_name, @size_bytes, @url, @label, @created_at)`,
  ).run({ ...row, establishment_id: shopOf(context) });
  context.changed('catalogue.changed');
  return { status: 201, body: documentRecord(row) };
}

/** `?product_ids=a,b`: at most 500 ids, each kept as an opaque value. */
function productIdsOf(query: URLSearchParams): string[] {
  const ids = (query.get('product_ids') ?? '').split(',').map((id) => id.trim()).filter(Boolean);
  if (ids.length === 0 || ids.length > 500) throw new ApiError(400, 'INVALID_PRODUCT_IDS');
  return ids;
}

export const productMediaRoutes: Route[] = [
  route({
    ...write,
    method: 'POST',
    path: '/products/:id/image',
    upload: { limitBytes: PRODUCT_IMAGE_MAX_BYTES + FORM_OVERHEAD },
    handle(context) {
      productRow(context.services.db, shopOf(context), context.params.id!);
      const image = uploadedImage(context.body as Upload);
      const file = storeFile(context.services, image.type, image.data);
      return setImage(context, context.params.id!, file, image.cutout ? null : image.background, image.cutout);
    },
  }),
  route({ ...write, method: 'DELETE', path: '/products/:id/image', handle: (context) => setImage(context, context.params.id!, null, null, false) }),
  route({
    ...write,
    method: 'POST',
    path: '/products/:id/image/from-url',
    body: fromUrlBody,
    handle(context) {
      productRow(context.services.db, shopOf(context), context.params.id!);
      const match = /^https?:\/\/([^/?#@]*)(?:[/?#]|$)/i.exec(context.body.url);
      if (!match || /\s/.test(context.body.url)) throw new ApiError(400, 'INVALID_IMAGE_URL');
      if (isPrivateHost(match[1]!.replace(/:\d*$/, ''))) throw new ApiError(400, 'IMAGE_URL_NOT_PUBLIC');
      throw new ApiError(503, 'IMAGE_DOWNLOAD_UNAVAILABLE');
    },
  }),
  route({
    ...write,
    method: 'POST',
    path: '/products/:id/image/from-ean',
    body: fromEanBody,
    handle(context) {
      productRow(context.services.db, shopOf(context), context.params.id!);
      throw new ApiError(503, 'BARCODE_DATABASE_UNAVAILABLE');
    },
  }),
  route({
    ...read,
    method: 'GET',
    path: '/products/enrichment/ean/:code',
    handle() {
      throw new ApiError(503, 'BARCODE_DATABASE_UNAVAILABLE');
    },
  }),
  route({
    ...read,
    method: 'GET',
    path: '/platform-link/catalogue-categories',
    handle() {
      throw new ApiError(503, 'TARVO_CATEGORIES_UNAVAILABLE');
    },
  }),
  route({ access: 'public', method: 'GET', path: '/product-images/:file', handle: (context) => serveFile(context.services, context.params.file!) }),
  route({
    ...read,
    method: 'GET',
    path: '/product-documents',
    handle(context) {
      const ids = productIdsOf(context.query);
      const rows = context.services.db
        .prepare(`SELECT * FROM product_documents WHERE establishment_id = ? AND product_id IN (${ids.map(() => '?').join(', ')}) ORDER BY created_at, id`)
        .all(shopOf(context), ...ids) as DocumentRow[];
      return { body: rows.map(documentRecord) };
    },
  }),
  route({
    ...write,
    method: 'POST',
    path: '/product-documents',
    upload: { limitBytes: PRODUCT_DOCUMENT_MAX_BYTES + FORM_OVERHEAD },
    handle(context) {
      const upload = context.body as Upload;
      const file = upload.files.file;
      const kind = productDocumentKindField().safeParse(upload.fields.kind);
      if (!kind.success) throw new ApiError(400, 'INVALID_PRODUCT_DOCUMENT_KIND');
      const refusal = documentFileRefusal({ type: file && sniffType(file.data) === 'application/pdf' ? 'application/pdf' : 'other', size: file?.data.length ?? 0 });
      if (refusal) throw new ApiError(refusal === 'FILE_TOO_LARGE' ? 413 : refusal === 'FILE_NOT_PDF' ? 415 : 400, refusal);
      const productId = upload.fields.product_id ?? '';
      productRow(context.services.db, shopOf(context), productId);
      const stored = storeFile(context.services, 'application/pdf', file!.data);
      try {
        return insertDocument(context, productId, {
          kind: kind.data,
          source: 'file',
          stored_file: stored,
          file_name: file!.fileName.slice(0, 255) || 'document.pdf',
          size_bytes: file!.data.length,
          url: null,
          label: null,
        });
      } catch (error) {
        removeFile(context.services, stored);
        throw error;
      }
    },
  }),
  route({
    ...write,
    method: 'POST',
    path: '/product-documents/link',
    body: productDocumentLinkSchema,
    handle: (context) =>
      insertDocument(context, context.body.product_id, {
        kind: context.body.kind,
        source: 'link',
        stored_file: null,
        file_name: null,
        size_bytes: null,
        url: context.body.url,
        label: context.body.label ?? null,
      }),
  }),
  route({
    ...read,
    method: 'GET',
    path: '/product-documents/:id/url',
    handle(context) {
      const row = documentRow(context.services.db, shopOf(context), context.params.id!);
      return { body: { url: row.source === 'link' ? row.url : publishDocumentFile(context.services, row) } };
    },
  }),
  route({
    ...write,
    method: 'DELETE',
    path: '/product-documents/:id',
    handle(context) {
      const row = documentRow(context.services.db, shopOf(context), context.params.id!);
      context.services.db.prepare('DELETE FROM product_documents WHERE id = ?').run(row.id);
      removeFile(context.services, row.stored_file);
      context.changed('catalogue.changed');
      return { status: 204 };
    },
  }),
];

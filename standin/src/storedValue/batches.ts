// Gift cards printed in batches: inactive cards with their codes, and the sheet that prints them.

import { z } from 'zod';
import type { Db } from '../db/database.ts';
import { orderedId } from '../db/ordered-id.ts';
import { writePdf } from '../documents/pdf/writer.ts';
import { attachmentReply } from '../http/attachment.ts';
import { ApiError } from '../http/errors.ts';
import { route, type RouteContext } from '../http/routes.ts';
import { cardBackPage, cardFacePage, cardLookOf } from './card-face.ts';
import { issueStoredValue, unsealCode, type StoredValueRow } from './stored-values.ts';

export const batchBodySchema = z.object({
  label: z.string({ message: 'INVALID_BATCH_LABEL' }).trim().min(1, 'INVALID_BATCH_LABEL').max(80, 'INVALID_BATCH_LABEL'),
  quantity: z.number({ message: 'INVALID_BATCH_QUANTITY' }).int('INVALID_BATCH_QUANTITY').min(1, 'INVALID_BATCH_QUANTITY').max(500, 'INVALID_BATCH_QUANTITY'),
  fixed_amount_cents: z.number({ message: 'INVALID_BATCH_AMOUNT' }).int('INVALID_BATCH_AMOUNT').min(1, 'INVALID_BATCH_AMOUNT').max(1_000_000, 'INVALID_BATCH_AMOUNT').nullish(),
});

interface BatchRow {
  id: string;
  establishment_id: string;
  label: string;
  quantity: number;
  fixed_amount_cents: number | null;
  created_at: string;
}

const shopOf = (context: RouteContext<unknown>) => context.session!.establishmentId;

function batchOf(db: Db, establishmentId: string, id: string): BatchRow {
  const row = db.prepare('SELECT * FROM stored_value_batches WHERE id = ? AND establishment_id = ?').get(id, establishmentId) as BatchRow | undefined;
  if (!row) throw new ApiError(404, 'STORED_VALUE_BATCH_NOT_FOUND');
  return row;
}

/** Every card's face, then every back; or, to print both sides on one pass, face and back in turn. */
function batchPdf(db: Db, signingKey: Buffer, batch: BatchRow, interleave: boolean): Buffer {
  const look = cardLookOf(db, batch.establishment_id, 'gift_card');
  const { name } = db.prepare('SELECT coalesce(commercial_name, name) AS name FROM establishments WHERE id = ?').get(batch.establishment_id) as { name: string };
  const cards = db.prepare('SELECT * FROM stored_values WHERE batch_id = ? ORDER BY id').all(batch.id) as StoredValueRow[];
  const amount = batch.fixed_amount_cents === null ? null : `${(batch.fixed_amount_cents / 100).toFixed(2).replace('.', ',')} €`;
  const faces = cards.map((card) => cardFacePage(look, { title: 'Carte cadeau', code: unsealCode(signingKey, card.code_sealed), amount, validUntil: null }));
  const back = cardBackPage(look, `Valable chez ${name}, activée lors de son achat.`);
  const pages = interleave ? faces.flatMap((face) => [face, back]) : [...faces, ...faces.map(() => back)];
  return writePdf(pages, batch.label);
}

const present = (row: BatchRow) => ({ id: row.id, label: row.label, quantity: row.quantity, fixed_amount_cents: row.fixed_amount_cents, created_at: row.created_at });

export const storedValueBatchRoutes = [
  route({
    method: 'GET',
    path: '/stored-value/batches',
    access: 'session',
    permission: 'can_manage_stored_values',
    handle: (context) => ({
      body: (context.services.db.prepare('SELECT * FROM stored_value_batches WHERE establishment_id = ? ORDER BY created_at DESC, id DESC').all(shopOf(context)) as BatchRow[]).map(present),
    }),
  }),
  route({
    method: 'POST',
    path: '/stored-value/batches',
    access: 'session',
    permission: 'can_manage_stored_values',
    body: batchBodySchema,
    handle(context) {
      const { db, signingKey } = context.services;
      const at = context.services.now().toISOString();
      const row: BatchRow = { id: orderedId(), establishment_id: shopOf(context), label: context.body.label, quantity: context.body.quantity, fixed_amount_cents: context.body.fixed_amount_cents ?? null, created_at: at };
      db.prepare('INSERT INTO stored_value_batches (id, establishment_id, label, quantity, fixed_amount_cents, created_at) VALUES (?, ?, ?, ?, ?, ?)').run(
        row.id, row.establishment_id, row.label, row.quantity, row.fixed_amount_cents, row.created_at,
      );
      for (let card = 0; card < row.quantity; card++) {
        issueStoredValue(db, signingKey, { establishmentId: row.establishment_id, kind: 'gift_card', amountCents: row.fixed_amount_cents ?? 0, state: 'inactive', issuedAt: at, expiresOn: null, batchId: row.id });
      }
      context.changed('stored_value.changed');
      return { status: 201, body: present(row) };
    },
  }),
  route({
    method: 'GET',
    path: '/stored-value/batches/:id/pdf',
    access: 'session',
    permission: 'can_manage_stored_values',
    handle(context) {
      const batch = batchOf(context.services.db, shopOf(context), context.params.id!);
      const bytes = batchPdf(context.services.db, context.services.signingKey, batch, context.query.get('interleave') === 'true');
      const fileName = `cartes-cadeaux-${batch.created_at.slice(0, 10)}.pdf`;
      return attachmentReply(bytes, 'application/pdf', fileName);
    },
  }),
];

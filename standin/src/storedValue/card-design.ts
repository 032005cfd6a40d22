// The look of the shop's gift cards: a name, a colour, up to three lines, the back's text, the
// logo, and a background image checked by its content and size.

import { GIFT_CARD_BACKGROUND_MAX_BYTES as BACKGROUND_MAX_BYTES } from '@tarvo/caisse-core';
import { z } from 'zod';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import { sniffType, type Upload } from '../http/multipart.ts';
import { route, type RouteContext } from '../http/routes.ts';

const FORM_OVERHEAD = 16 * 1024;
const VERSO_MAX_LINES = 7;

const designBody = z.object({
  name: z.string({ message: 'INVALID_GIFT_CARD_DESIGN' }).trim().min(1, 'INVALID_GIFT_CARD_DESIGN').max(48, 'INVALID_GIFT_CARD_DESIGN').nullable(),
  color: z
    .string({ message: 'INVALID_GIFT_CARD_DESIGN' })
    .regex(/^#[0-9A-Fa-f]{6}$/, 'INVALID_GIFT_CARD_DESIGN')
    .transform((color) => color.toUpperCase()),
  lines: z.array(z.string({ message: 'INVALID_GIFT_CARD_DESIGN' }).trim().min(1, 'INVALID_GIFT_CARD_DESIGN').max(60, 'INVALID_GIFT_CARD_DESIGN')).max(3, 'INVALID_GIFT_CARD_DESIGN'),
  verso: z
    .string({ message: 'INVALID_GIFT_CARD_DESIGN' })
    .max(240, 'INVALID_GIFT_CARD_DESIGN')
    .refine((text) => text.split('\n').length <= VERSO_MAX_LINES, 'INVALID_GIFT_CARD_DESIGN')
    .nullable(),
  show_logo: z.boolean({ message: 'INVALID_GIFT_CARD_DESIGN' }),
});

interface DesignRow {
  name: string | null;
  color: string;
  lines: string;
  verso: string | null;
  show_logo: number;
  background_type: string | null;
}

export const DEFAULT_CARD_COLOR = '#1F3D36';
const DEFAULT_DESIGN = { name: null, color: DEFAULT_CARD_COLOR, lines: [] as string[], verso: null, show_logo: true };
const shopOf = (context: RouteContext<unknown>) => context.session!.establishmentId;

function requireOwner(context: RouteContext<unknown>): void {
  if (context.session!.role !== 'owner') throw new ApiError(403, 'PERMISSION_DENIED', 'owner');
}

export function cardDesignOf(db: Db, establishmentId: string) {
  const row = db.prepare('SELECT name, color, lines, verso, show_logo, background_type FROM gift_card_designs WHERE establishment_id = ?').get(establishmentId) as DesignRow | undefined;
  if (!row) return { ...DEFAULT_DESIGN, has_background: false };
  return { name: row.name, color: row.color, lines: JSON.parse(row.lines) as string[], verso: row.verso, show_logo: row.show_logo === 1, has_background: row.background_type !== null };
}

/** The row exists once anything of the design is set; the rest keeps its default. */
function ensureRow(db: Db, establishmentId: string): void {
  db.prepare('INSERT OR IGNORE INTO gift_card_designs (establishment_id, name, color, lines, verso, show_logo) VALUES (?, NULL, ?, ?, NULL, 1)').run(
    establishmentId, DEFAULT_DESIGN.color, JSON.stringify(DEFAULT_DESIGN.lines),
  );
}

export const cardDesignRoutes = [
  route({
    method: 'GET',
    path: '/establishments/me/gift-card-design',
    access: 'session',
    permission: 'can_manage_stored_values',
    handle: (context) => ({ body: cardDesignOf(context.services.db, shopOf(context)) }),
  }),
  route({
    method: 'PUT',
    path: '/establishments/me/gift-card-design',
    access: 'session',
    body: designBody,
    handle(context) {
      requireOwner(context);
      const { db } = context.services;
      ensureRow(db, shopOf(context));
      const { name, color, lines, verso, show_logo } = context.body;
      db.prepare('UPDATE gift_card_designs SET name = ?, color = ?, lines = ?, verso = ?, show_logo = ? WHERE establishment_id = ?').run(
        name, color, JSON.stringify(lines), verso, show_logo ? 1 : 0, shopOf(context),
      );
      return { body: cardDesignOf(db, shopOf(context)) };
    },
  }),
  route({
    method: 'GET',
    path: '/establishments/me/gift-card-design/background',
    access: 'session',
    permission: 'can_manage_stored_values',
    handle(context) {
      const row = context.services.db.prepare('SELECT background, background_type FROM gift_card_designs WHERE establishment_id = ? AND background IS NOT NULL').get(shopOf(context)) as
        | { background: Buffer; background_type: string }
        | undefined;
      if (!row) throw new ApiError(404, 'GIFT_CARD_BACKGROUND_NOT_FOUND');
      return {
        stream(response) {
          response.writeHead(200, { 'Content-Type': row.background_type, 'Content-Length': row.background.length, 'X-Content-Type-Options': 'nosniff' });
          response.end(row.background);
        },
      };
    },
  }),
  route({
    method: 'PUT',
    path: '/establishments/me/gift-card-design/background',
    access: 'session',
    upload: { limitBytes: BACKGROUND_MAX_BYTES + FORM_OVERHEAD },
    handle(context) {
      requireOwner(context);
      const file = (context.body as Upload).files.file;
      if (!file || file.data.length === 0) throw new ApiError(400, 'FILE_EMPTY');
      if (file.data.length > BACKGROUND_MAX_BYTES) throw new ApiError(413, 'FILE_TOO_LARGE');
      // The content decides, never the type the sender declared.
      const type = sniffType(file.data);
      if (type !== 'image/jpeg' && type !== 'image/png') throw new ApiError(415, 'FILE_NOT_IMAGE');
      const { db } = context.services;
      ensureRow(db, shopOf(context));
      db.prepare('UPDATE gift_card_designs SET background = ?, background_type = ? WHERE establishment_id = ?').run(file.data, type, shopOf(context));
      return { body: cardDesignOf(db, shopOf(context)) };
    },
  }),
  route({
    method: 'DELETE',
    path: '/establishments/me/gift-card-design/background',
    access: 'session',
    handle(context) {
      requireOwner(context);
      context.services.db.prepare('UPDATE gift_card_designs SET background = NULL, background_type = NULL WHERE establishment_id = ?').run(shopOf(context));
      return { body: cardDesignOf(context.services.db, shopOf(context)) };
    },
  }),
];

import { randomUUID } from 'node:crypto';
import { z, type ZodObject, type ZodRawShape } from 'zod';
import type { Db } from '../db/database.ts';
import { validate } from '../http/body.ts';
import { ApiError } from '../http/errors.ts';
import type { PermissionFlag } from '../http/permissions.ts';
import { route, type Route, type RouteContext } from '../http/routes.ts';
import type { ChangeKind } from '../realtime/hub.ts';

/** A plain record family: stored as documents, served by the five generic routes. */
export interface ResourceDefinition<Shape extends ZodRawShape> {
  /** Collection path, e.g. `/customer-tags`; one record lives at `<path>/:id`. */
  path: string;
  family: string;
  /** Fields of a new record; a patch takes any subset of them. */
  fields: ZodObject<Shape>;
  /** List filters: query parameter name to record field, matched exactly. */
  filters?: Record<string, string>;
  /** Reported to the realtime stream on every write. */
  kind?: ChangeKind;
  read?: PermissionFlag;
  write?: PermissionFlag;
}

export interface RecordRow {
  seq: number;
  id: string;
  version_id: string;
  data: string;
  created_at: string;
  updated_at: string;
}

const DEFAULT_PAGE = 50;
const MAX_PAGE = 200;

/** A record as the service answers it: its fields, id, version and times. */
export function presentRecord(row: RecordRow): Record<string, unknown> {
  return {
    ...(JSON.parse(row.data) as Record<string, unknown>),
    id: row.id,
    version_id: row.version_id,
    created_at: row.created_at,
    updated_at: row.updated_at,
  };
}

function pageSize(query: URLSearchParams): number {
  const text = query.get('limit');
  if (text === null) return DEFAULT_PAGE;
  const limit = Number(text);
  if (!Number.isInteger(limit) || limit < 1 || limit > MAX_PAGE) throw new ApiError(400, 'INVALID_LIMIT', `1 to ${MAX_PAGE}`);
  return limit;
}

function cursorPosition(query: URLSearchParams): number {
  const cursor = query.get('cursor');
  if (cursor === null || cursor === '') return 0;
  const position = Number(Buffer.from(cursor, 'base64url').toString('utf8'));
  if (!Number.isSafeInteger(position) || position < 0) throw new ApiError(400, 'INVALID_CURSOR');
  return position;
}

/** One record of a family in a shop, or undefined. */
export function findRecord(db: Db, family: string, establishmentId: string, id: string): RecordRow | undefined {
  return db.prepare('SELECT * FROM records WHERE family = ? AND id = ? AND establishment_id = ?').get(family, id, establishmentId) as RecordRow | undefined;
}

/** Stores a new record and answers its id. */
export function insertRecord(db: Db, family: string, establishmentId: string, data: object, at: string): string {
  const id = randomUUID();
  db.prepare('INSERT INTO records (family, id, establishment_id, version_id, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)').run(
    family,
    id,
    establishmentId,
    randomUUID(),
    JSON.stringify(data),
    at,
    at,
  );
  return id;
}

/** Replaces a record's fields under a new version, so that an editor holding the old one is told. */
export function rewriteRecord(db: Db, row: RecordRow, data: object, at: string): void {
  db.prepare('UPDATE records SET data = ?, version_id = ?, updated_at = ? WHERE seq = ?').run(JSON.stringify(data), randomUUID(), at, row.seq);
}

/** The list, get, create, patch and delete routes of one record family. */
export function resourceRoutes<Shape extends ZodRawShape>(definition: ResourceDefinition<Shape>): Route[] {
  const { path, family, fields, filters = {}, kind, read, write } = definition;
  const notFound = () => new ApiError(404, 'RECORD_NOT_FOUND', family);
  const patchSchema = fields.partial().extend({ expected_version_id: z.string({ message: 'EXPECTED_VERSION_REQUIRED' }).min(1, 'EXPECTED_VERSION_REQUIRED') });

  function load(context: RouteContext<unknown>): RecordRow {
    const row = findRecord(context.services.db, family, context.session!.establishmentId, context.params.id!);
    if (!row) throw notFound();
    return row;
  }

  const shared = { access: 'session' as const };
  return [
    route({
      ...shared,
      method: 'GET',
      path,
      ...(read ? { permission: read } : {}),
      handle(context) {
        const limit = pageSize(context.query);
        const clauses = ['family = ?', 'establishment_id = ?', 'seq > ?'];
        const values: unknown[] = [family, context.session!.establishmentId, cursorPosition(context.query)];
        for (const [parameter, field] of Object.entries(filters)) {
          const wanted = context.query.get(parameter);
          if (wanted === null) continue;
          // The JSON path is bound, never pasted. Booleans compare as `true`/`false`, as typed in a query.
          clauses.push(
            "(CASE json_type(data, ?) WHEN 'true' THEN 'true' WHEN 'false' THEN 'false' ELSE CAST(json_extract(data, ?) AS TEXT) END) = ?",
          );
          values.push(`$.${field}`, `$.${field}`, wanted);
        }
        const rows = context.services.db
          .prepare(`SELECT * FROM records WHERE ${clauses.join(' AND ')} ORDER BY seq LIMIT ?`)
          .all(...values, limit + 1) as RecordRow[];
        const page = rows.slice(0, limit);
        const next = rows.length > limit ? Buffer.from(String(page.at(-1)!.seq)).toString('base64url') : null;
        return { body: { items: page.map(presentRecord), next_cursor: next } };
      },
    }),
    route({
      ...shared,
      method: 'GET',
      path: `${path}/:id`,
      ...(read ? { permission: read } : {}),
      handle: (context) => ({ body: presentRecord(load(context)) }),
    }),
    route({
      ...shared,
      method: 'POST',
      path,
      body: fields,
      ...(write ? { permission: write } : {}),
      handle(context) {
        const at = context.services.now().toISOString();
        context.params.id = insertRecord(context.services.db, family, context.session!.establishmentId, context.body as object, at);
        if (kind) context.changed(kind);
        return { status: 201, body: presentRecord(load(context)) };
      },
    }),
    route({
      ...shared,
      method: 'PATCH',
      path: `${path}/:id`,
      body: patchSchema,
      ...(write ? { permission: write } : {}),
      handle(context) {
        const row = load(context);
        const { expected_version_id: expected, ...changes } = context.body as { expected_version_id: string };
        if (row.version_id !== expected) {
          throw new ApiError(409, 'VERSION_CONFLICT', family, { current: presentRecord(row) });
        }
        const merged = validate(fields, { ...(JSON.parse(row.data) as object), ...changes });
        rewriteRecord(context.services.db, row, merged, context.services.now().toISOString());
        if (kind) context.changed(kind);
        return { body: presentRecord(load(context)) };
      },
    }),
    route({
      ...shared,
      method: 'DELETE',
      path: `${path}/:id`,
      ...(write ? { permission: write } : {}),
      handle(context) {
        const row = load(context);
        context.services.db.prepare('DELETE FROM records WHERE seq = ?').run(row.seq);
        if (kind) context.changed(kind);
        return { status: 204 };
      },
    }),
  ];
}

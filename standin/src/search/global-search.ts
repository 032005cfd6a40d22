// The global search over the record families this service keeps. The typed text is only ever a
// bound value: each family's statement is fixed, and matching is done on folded text with instr,
// so no character of the query (%, _, quotes) means anything to SQL.

import type { GlobalSearchHit, GlobalSearchHitKind, GlobalSearchReply, PermissionFlag } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { CUSTOMER_FAMILY } from '../customers/customers.ts';

/** Hits shown per group; one more is read to tell whether the group has more. */
export const HITS_PER_GROUP = 5;

/** A right, or `owner` for what only owners see (the team). */
export type SearchPermission = PermissionFlag | 'owner';

interface Family {
  kind: GlobalSearchHitKind;
  permission: SearchPermission;
  /** Binds `@shop`, `@query` and `@limit`; returns id, title and subtitle. */
  sql: string;
}

const families: readonly Family[] = [
  {
    kind: 'product',
    permission: 'can_view_catalogue',
    sql: `SELECT id, name AS title, COALESCE(reference, barcode) AS subtitle FROM products
          WHERE establishment_id = @shop AND archived_at IS NULL
            AND (instr(search_name, search_fold(@query)) > 0 OR instr(COALESCE(search_reference, ''), search_fold(@query)) > 0
                 OR barcode = trim(@query))
          ORDER BY search_name, id LIMIT @limit`,
  },
  {
    kind: 'customer',
    permission: 'can_view_customers',
    sql: `WITH customer AS (
            SELECT id, data ->> '$.company_name' AS company, trim(COALESCE(data ->> '$.first_name', '') || ' ' || COALESCE(data ->> '$.last_name', '')) AS person,
                   data ->> '$.email' AS email, data ->> '$.phone' AS phone
            FROM records
            WHERE family = '${CUSTOMER_FAMILY}' AND establishment_id = @shop AND COALESCE(data ->> '$.status', 'active') = 'active')
          SELECT id, COALESCE(company, person) AS title, email AS subtitle FROM customer
          WHERE instr(search_fold(concat_ws(' ', person, company, email, phone)), search_fold(@query)) > 0
          ORDER BY title, id LIMIT @limit`,
  },
  {
    kind: 'sale',
    permission: 'can_view_journal',
    sql: `SELECT id, receipt_number AS title, NULL AS subtitle FROM sales
          WHERE establishment_id = @shop AND instr(upper(receipt_number), upper(trim(@query))) > 0
          ORDER BY created_at DESC, id LIMIT @limit`,
  },
  {
    kind: 'stock_movement',
    permission: 'can_view_inventory',
    sql: `SELECT m.id, p.name AS title, m.comment AS subtitle FROM stock_movements m JOIN products p ON p.id = m.product_id
          WHERE m.establishment_id = @shop AND instr(search_fold(COALESCE(m.comment, '')), search_fold(@query)) > 0
          ORDER BY m.created_at DESC, m.id LIMIT @limit`,
  },
  {
    kind: 'team_member',
    permission: 'owner',
    sql: `SELECT u.id, trim(COALESCE(u.first_name, '') || ' ' || COALESCE(u.last_name, '')) AS title, u.email AS subtitle
          FROM memberships s JOIN users u ON u.id = s.user_id
          WHERE s.establishment_id = @shop AND instr(search_fold(concat_ws(' ', u.first_name, u.last_name, u.email)), search_fold(@query)) > 0
          ORDER BY title, u.id LIMIT @limit`,
  },
];

interface HitRow {
  id: string;
  title: string;
  subtitle: string | null;
}

/** The hits of every family the viewer may read, at most five a group, with the groups that hold more. */
export function searchShop(db: Db, establishmentId: string, query: string, may: (permission: SearchPermission) => boolean): GlobalSearchReply {
  const hits: GlobalSearchHit[] = [];
  const truncated: GlobalSearchReply['truncated'] = {};
  for (const family of families) {
    if (!may(family.permission)) continue;
    const rows = db.prepare(family.sql).all({ shop: establishmentId, query, limit: HITS_PER_GROUP + 1 }) as HitRow[];
    truncated[family.kind] = rows.length > HITS_PER_GROUP;
    for (const row of rows.slice(0, HITS_PER_GROUP)) hits.push({ kind: family.kind, id: row.id, title: row.title, subtitle: row.subtitle ?? null });
  }
  return { hits, truncated };
}

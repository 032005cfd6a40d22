// The shop's marking rows, read from what its units went through: the units sold with a marking
// number (assignments, with the sale's customer as owner) and the marked units it took back
// (releases: put back on the shelf after a refund, swapped out by a unit correction, traded in).

import { MARKING_GAPS, markingKey, type MarkingGap, type MarkingOrigin, type MarkingReleaseReason, type MarkingRow } from '@tarvo/caisse-core';
import { customerOf, isCompany, type Customer } from '../customers/customers.ts';
import type { Db } from '../db/database.ts';

interface UnitFacts {
  sale_line_unit_id: string;
  fnuci: string;
  marking_origin: MarkingOrigin | null;
  product_name: string;
  variant_label: string | null;
  serial_number: string | null;
}

interface SoldFacts extends UnitFacts {
  sold_at: string;
  receipt_number: string;
  customer_id: string | null;
}

interface ReleaseFacts extends UnitFacts {
  released_at: string;
  release_reason: MarkingReleaseReason;
}

const UNIT_COLUMNS = `l.product_name, l.variant_label, t.serial_number, m.fnuci, m.marking_origin`;
const SALE_UNIT_JOINS = `FROM sale_line_units u JOIN sales s ON s.id = u.sale_id JOIN sale_lines l ON l.id = u.sale_line_id`;

function soldUnits(db: Db, shop: string): SoldFacts[] {
  return db
    .prepare(
      `SELECT u.id AS sale_line_unit_id, ${UNIT_COLUMNS}, s.created_at AS sold_at, s.receipt_number, s.customer_id
         ${SALE_UNIT_JOINS} JOIN tracked_items t ON t.id = u.tracked_item_id JOIN unit_markings m ON m.tracked_item_id = t.id
        WHERE s.establishment_id = ?`,
    )
    .all(shop) as SoldFacts[];
}

function restockedUnits(db: Db, shop: string): ReleaseFacts[] {
  return db
    .prepare(
      `SELECT u.id AS sale_line_unit_id, ${UNIT_COLUMNS}, r.restocked_at AS released_at, 'restock' AS release_reason
         ${SALE_UNIT_JOINS} JOIN refund_units r ON r.sale_line_unit_id = u.id JOIN tracked_items t ON t.id = u.tracked_item_id
         JOIN unit_markings m ON m.tracked_item_id = t.id
        WHERE s.establishment_id = ? AND r.restocked_at IS NOT NULL`,
    )
    .all(shop) as ReleaseFacts[];
}

/** The units a sealed unit correction swapped out: each leaves its buyer and its marking with it. */
function correctedUnits(db: Db, shop: string): ReleaseFacts[] {
  return db
    .prepare(
      `SELECT u.id AS sale_line_unit_id, ${UNIT_COLUMNS}, j.occurred_at AS released_at, 'correction' AS release_reason
         FROM journal_entries j, json_each(j.payload, '$.units') c
         JOIN sale_line_units u ON u.id = c.value ->> '$.sale_line_unit_id' JOIN sales s ON s.id = u.sale_id JOIN sale_lines l ON l.id = u.sale_line_id
         JOIN tracked_items t ON t.id = c.value ->> '$.previous_tracked_item_id' JOIN unit_markings m ON m.tracked_item_id = t.id
        WHERE j.establishment_id = ? AND j.entry_type = 'correction' AND j.payload ->> '$.correction_kind' = 'sale_line_unit' AND s.establishment_id = j.establishment_id`,
    )
    .all(shop) as ReleaseFacts[];
}

/** Marked objects taken from customers: a trade-in has no sold unit, so its own id stands for one. */
function tradedIn(db: Db, shop: string): ReleaseFacts[] {
  return db
    .prepare(
      `SELECT t.id AS sale_line_unit_id, COALESCE(p.name, trim(COALESCE(t.brand, '') || ' ' || COALESCE(t.model, ''))) AS product_name, NULL AS variant_label,
              t.serial_number, t.fnuci_number AS fnuci, NULL AS marking_origin, t.created_at AS released_at, 'trade_in' AS release_reason
         FROM trade_ins t LEFT JOIN products p ON p.id = t.product_id
        WHERE t.establishment_id = ? AND t.fnuci_number IS NOT NULL AND t.fnuci_number <> ''`,
    )
    .all(shop) as ReleaseFacts[];
}

function ownerNameOf(customer: Customer): string | null {
  if (isCompany(customer)) return customer.company_name ?? null;
  return customer.full_name || [customer.first_name, customer.last_name].filter(Boolean).join(' ') || null;
}

const hasAddress = (customer: Customer) => {
  const address = customer.billing_address;
  return Boolean(address?.address_line1?.trim() && address.postal_code?.trim() && address.city?.trim());
};

/** What the owner's record lacks for a declaration: a company needs its name, a person both names, everyone an address. */
export function ownerGaps(customer: Customer | null): MarkingGap[] {
  if (!customer) return ['customer'];
  const missing = new Set<MarkingGap>();
  if (isCompany(customer)) {
    if (!customer.company_name?.trim()) missing.add('company_name');
  } else {
    if (!customer.first_name?.trim()) missing.add('first_name');
    if (!customer.last_name?.trim()) missing.add('last_name');
  }
  if (!hasAddress(customer)) missing.add('address');
  return MARKING_GAPS.filter((gap) => missing.has(gap));
}

export interface OwnedMarkingRow extends MarkingRow {
  /** The owner's record, for the export's columns; never sent as such. */
  owner: Customer | null;
}

const unitPart = (facts: UnitFacts) => ({
  sale_line_unit_id: facts.sale_line_unit_id,
  fnuci: facts.fnuci,
  product_name: facts.product_name,
  variant_label: facts.variant_label,
  serial_number: facts.serial_number,
  marking_origin: facts.marking_origin,
});

/** Every marking row of the shop, whether declared or not, newest first. */
export function allMarkingRows(db: Db, shop: string): OwnedMarkingRow[] {
  const owners = new Map<string, Customer | null>();
  const ownerOf = (id: string | null) => {
    if (id === null) return null;
    if (!owners.has(id)) owners.set(id, customerOf(db, shop, id));
    return owners.get(id)!;
  };
  const assignments = soldUnits(db, shop).map((facts): OwnedMarkingRow => {
    const owner = ownerOf(facts.customer_id);
    return {
      ...unitPart(facts),
      event: 'assignment',
      sold_at: facts.sold_at,
      assigned_at: facts.sold_at,
      receipt_number: facts.receipt_number,
      customer_id: facts.customer_id,
      owner_name: owner ? ownerNameOf(owner) : null,
      owner_changed: false,
      gaps: ownerGaps(owner),
      owner,
    };
  });
  const releases = [...restockedUnits(db, shop), ...correctedUnits(db, shop), ...tradedIn(db, shop)].map(
    (facts): OwnedMarkingRow => ({ ...unitPart(facts), event: 'release', released_at: facts.released_at, release_reason: facts.release_reason, owner: null }),
  );
  const at = (row: MarkingRow) => row.assigned_at ?? row.released_at ?? '';
  return [...assignments, ...releases].sort((a, b) => at(b).localeCompare(at(a)) || markingKey(a).localeCompare(markingKey(b)));
}

interface DeclaredFacts {
  sale_line_unit_id: string;
  event: string;
  fnuci: string;
  customer_id: string | null;
}

/**
 * The rows still to declare: a release until its marking is declared, an assignment until it is
 * declared for its current owner. An assignment declared for another owner is back, marked so.
 */
export function rowsToDeclare(db: Db, shop: string): OwnedMarkingRow[] {
  const declared = db.prepare('SELECT sale_line_unit_id, event, fnuci, customer_id FROM marking_declarations WHERE establishment_id = ?').all(shop) as DeclaredFacts[];
  const byKey = new Map<string, DeclaredFacts[]>();
  for (const row of declared) {
    const key = markingKey(row as Pick<MarkingRow, 'event' | 'sale_line_unit_id'>);
    byKey.set(key, [...(byKey.get(key) ?? []), row]);
  }
  return allMarkingRows(db, shop).flatMap((row) => {
    const earlier = (byKey.get(markingKey(row)) ?? []).filter((declaration) => declaration.fnuci === row.fnuci);
    if (row.event === 'release') return earlier.length > 0 ? [] : [row];
    if (earlier.some((declaration) => declaration.customer_id === (row.customer_id ?? null))) return [];
    return [{ ...row, owner_changed: earlier.length > 0 }];
  });
}

/** A row as the service sends it. */
export const wireRow = ({ owner: _owner, ...row }: OwnedMarkingRow): MarkingRow => row;

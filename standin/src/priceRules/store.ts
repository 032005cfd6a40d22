// Price rules as stored: a rule row pointing at its current version, every version kept.

import { randomUUID } from 'node:crypto';
import type { NormalisedScope, PriceRuleInput, PriceRuleVersionRecord } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';

interface RuleRow {
  id: string;
  establishment_id: string;
  current_version_id: string;
  archived_at: string | null;
  used_at: string | null;
}

interface VersionRow {
  id: string;
  rule_id: string;
  label: string;
  priority: number;
  active: number;
  phase: string;
  definition: string;
}

export interface StoredRule {
  readonly row: RuleRow;
  readonly current: VersionRow;
}

export type ArchivedFilter = 'exclude' | 'only' | 'include';

const RULE_WITH_VERSION = `SELECT r.id AS rule_id_, r.establishment_id, r.current_version_id, r.archived_at, r.used_at, v.*
  FROM price_rules r JOIN price_rule_versions v ON v.id = r.current_version_id`;

type JoinedRow = VersionRow & { rule_id_: string; establishment_id: string; current_version_id: string; archived_at: string | null; used_at: string | null };

function split(row: JoinedRow): StoredRule {
  return {
    row: { id: row.rule_id_, establishment_id: row.establishment_id, current_version_id: row.current_version_id, archived_at: row.archived_at, used_at: row.used_at },
    current: { id: row.id, rule_id: row.rule_id, label: row.label, priority: row.priority, active: row.active, phase: row.phase, definition: row.definition },
  };
}

export function findRule(db: Db, establishmentId: string, ruleId: string): StoredRule {
  const row = db.prepare(`${RULE_WITH_VERSION} WHERE r.id = ? AND r.establishment_id = ?`).get(ruleId, establishmentId) as JoinedRow | undefined;
  if (!row) throw new ApiError(404, 'PRICE_RULE_NOT_FOUND');
  return split(row);
}

const ARCHIVE_CLAUSES: Record<ArchivedFilter, string> = {
  exclude: 'AND r.archived_at IS NULL',
  only: 'AND r.archived_at IS NOT NULL',
  include: '',
};

export function listRules(db: Db, establishmentId: string, archived: ArchivedFilter): StoredRule[] {
  const rows = db.prepare(`${RULE_WITH_VERSION} WHERE r.establishment_id = ? ${ARCHIVE_CLAUSES[archived]} ORDER BY r.created_at, r.id`).all(establishmentId) as JoinedRow[];
  return rows.map(split);
}

/** The rule as the editors and the catalogue read it. */
export function presentRule(rule: StoredRule) {
  const { current } = rule;
  return {
    id: rule.row.id,
    archived_at: rule.row.archived_at,
    current: { id: current.id, label: current.label, priority: current.priority, active: current.active === 1, phase: current.phase, definition: JSON.parse(current.definition) as unknown },
  };
}

/** A version as the engine compiles it. */
export function versionRecordOf(rule: StoredRule): PriceRuleVersionRecord {
  const { current } = rule;
  return {
    ruleId: rule.row.id,
    versionId: current.id,
    label: current.label,
    priority: current.priority,
    active: current.active === 1,
    phase: current.phase,
    definition: JSON.parse(current.definition) as unknown,
  };
}

type VersionContent = Pick<PriceRuleInput, 'label' | 'priority' | 'active' | 'phase' | 'definition'>;

function insertVersion(db: Db, ruleId: string, content: VersionContent, userId: string, at: string): string {
  const id = randomUUID();
  db.prepare(
    `INSERT INTO price_rule_versions (id, rule_id, label, priority, active, phase, definition, created_by, created_at)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)`,
  ).run(id, ruleId, content.label, content.priority, content.active ? 1 : 0, content.phase, JSON.stringify(content.definition), userId, at);
  return id;
}

export function createRule(db: Db, establishmentId: string, content: VersionContent, userId: string, at: string): string {
  const ruleId = randomUUID();
  // The rule points at its first version, written right after it in the same transaction.
  db.prepare('INSERT INTO price_rules (id, establishment_id, current_version_id, created_at) VALUES (?, ?, ?, ?)').run(ruleId, establishmentId, '', at);
  const versionId = insertVersion(db, ruleId, content, userId, at);
  db.prepare('UPDATE price_rules SET current_version_id = ? WHERE id = ?').run(versionId, ruleId);
  return ruleId;
}

/** An archived rule takes no new version until it is restored. */
export function requireLive(rule: StoredRule): void {
  if (rule.row.archived_at !== null) throw new ApiError(409, 'PRICE_RULE_ARCHIVED');
}

/** A new current version; refused when the rule moved on since `expectedVersionId` or is archived. */
export function reviseRule(db: Db, rule: StoredRule, content: VersionContent, expectedVersionId: string, userId: string, at: string): void {
  requireLive(rule);
  if (rule.row.current_version_id !== expectedVersionId) throw new ApiError(409, 'PRICE_RULE_CHANGED', undefined, { current: presentRule(rule) });
  const versionId = insertVersion(db, rule.row.id, content, userId, at);
  db.prepare('UPDATE price_rules SET current_version_id = ? WHERE id = ?').run(versionId, rule.row.id);
}

/** The current version again with another scope, as a new version. */
export function reviseScope(db: Db, rule: StoredRule, scope: NormalisedScope, userId: string, at: string): void {
  const { current } = rule;
  const definition = { ...(JSON.parse(current.definition) as object), scope } as PriceRuleInput['definition'];
  const content = { label: current.label, priority: current.priority, active: current.active === 1, phase: current.phase as PriceRuleInput['phase'], definition };
  reviseRule(db, rule, content, current.id, userId, at);
}

export function setArchived(db: Db, rule: StoredRule, at: string | null): void {
  db.prepare('UPDATE price_rules SET archived_at = ? WHERE id = ?').run(at, rule.row.id);
}

export function deleteRule(db: Db, rule: StoredRule): void {
  if (rule.row.used_at !== null) throw new ApiError(409, 'PRICE_RULE_IN_USE');
  db.prepare('DELETE FROM price_rule_versions WHERE rule_id = ?').run(rule.row.id);
  db.prepare('DELETE FROM price_rules WHERE id = ?').run(rule.row.id);
}

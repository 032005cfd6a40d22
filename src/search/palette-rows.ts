import type { GlobalSearchHit, GlobalSearchHitKind, GlobalSearchReply } from '@tarvo/caisse-core';
import type { LocalEntry, LocalGroup } from './local-entries.ts';
import { HIT_SCOPES, inScope, type SearchScope } from './scopes.ts';

export type PaletteRow =
  | { type: 'local'; id: string; entry: LocalEntry }
  | { type: 'hit'; id: string; hit: GlobalSearchHit }
  | { type: 'more'; id: string; kind: GlobalSearchHitKind };

export interface PaletteGroup {
  /** `search.group_<id>`. */
  id: LocalGroup | GlobalSearchHitKind;
  rows: PaletteRow[];
}

const LOCAL_GROUPS: readonly LocalGroup[] = ['recent', 'actions', 'screens', 'settings'];

/**
 * The palette's groups under a scope: the local ones first (recent pages, actions, screens,
 * settings), then the service's in the order of its first hit of each kind, each ending with
 * "more results" when the service kept some back.
 */
export function paletteGroups(local: readonly LocalEntry[], reply: GlobalSearchReply | null, scope: SearchScope): PaletteGroup[] {
  const groups: PaletteGroup[] = [];
  if (inScope(scope, 'navigation')) {
    for (const group of LOCAL_GROUPS) {
      const rows = local.filter((entry) => entry.group === group).map((entry): PaletteRow => ({ type: 'local', id: entry.id, entry }));
      if (rows.length > 0) groups.push({ id: group, rows });
    }
  }
  const byKind = new Map<GlobalSearchHitKind, PaletteRow[]>();
  for (const hit of reply?.hits ?? []) {
    if (!inScope(scope, HIT_SCOPES[hit.kind])) continue;
    const rows = byKind.get(hit.kind) ?? [];
    rows.push({ type: 'hit', id: `${hit.kind}:${hit.id}`, hit });
    byKind.set(hit.kind, rows);
  }
  for (const [kind, rows] of byKind) {
    if (reply?.truncated[kind]) rows.push({ type: 'more', id: `more:${kind}`, kind });
    groups.push({ id: kind, rows });
  }
  return groups;
}

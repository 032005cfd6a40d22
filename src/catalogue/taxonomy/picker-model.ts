import {
  childrenOf, searchClassification, type ClassificationNode, type ResultGroup,
} from '@tarvo/caisse-core';

export interface PickerRow {
  node: ClassificationNode;
  /** Aliases the row was found by, shown as "also: …". */
  aliasHint: string[] | null;
}

export interface PickerSection {
  /** Translation key of the section's title. */
  titleKey: string;
  rows: PickerRow[];
}

export type PickerView =
  | { mode: 'search'; terms: string[]; fuzzy: boolean; sections: PickerSection[] }
  | { mode: 'browse'; branch: ClassificationNode | null; sections: PickerSection[] };

const GROUP_TITLES: Record<ResultGroup, string> = { classes: 'taxonomy.classes', families: 'taxonomy.families' };

const plain = (node: ClassificationNode): PickerRow => ({ node, aliasHint: null });

/**
 * What the picker lists: search results by group when something is typed; else the children of
 * the open branch; else the shop's most used bricks and the families to browse.
 */
export function pickerView(
  nodes: readonly ClassificationNode[],
  state: { query: string; branch: ClassificationNode | null; frequentIds: readonly number[] },
): PickerView {
  const search = searchClassification(nodes, state.query);
  if (search.terms.length > 0) {
    const hits = { classes: search.leaves, families: search.branches };
    const sections = search.groups
      .map((group) => ({ titleKey: GROUP_TITLES[group], rows: hits[group].map(({ node, aliasHint }) => ({ node, aliasHint })) }))
      .filter((section) => section.rows.length > 0);
    return { mode: 'search', terms: search.terms, fuzzy: search.fuzzy, sections };
  }
  if (state.branch) return { mode: 'browse', branch: state.branch, sections: [{ titleKey: '', rows: childrenOf(nodes, state.branch).map(plain) }] };
  const byId = new Map(nodes.map((node) => [node.id, node]));
  const frequent = state.frequentIds.map((id) => byId.get(id)).filter((node): node is ClassificationNode => node?.is_leaf === true);
  const sections: PickerSection[] = [
    { titleKey: 'taxonomy.frequent_title', rows: frequent.map(plain) },
    { titleKey: 'taxonomy.all_families', rows: childrenOf(nodes, null).map(plain) },
  ];
  return { mode: 'browse', branch: null, sections: sections.filter((section) => section.rows.length > 0) };
}

export const rowsOf = (view: PickerView): PickerRow[] => view.sections.flatMap((section) => section.rows);

export type PickerChoice = { kind: 'open'; node: ClassificationNode } | { kind: 'choose'; node: ClassificationNode };

/** Choosing a leaf returns it; choosing a branch opens it (an open branch may itself be chosen where any node may be). */
export const choiceFor = (node: ClassificationNode): PickerChoice => (node.is_leaf ? { kind: 'choose', node } : { kind: 'open', node });

/** The next active row for an arrow key, staying within the list. */
export const movedIndex = (index: number, count: number, key: 'ArrowDown' | 'ArrowUp'): number =>
  count === 0 ? 0 : Math.min(count - 1, Math.max(0, index + (key === 'ArrowDown' ? 1 : -1)));

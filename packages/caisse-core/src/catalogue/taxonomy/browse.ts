import { PATH_SEPARATOR, pathParts, type ClassificationNode } from './node.ts';

export const FREQUENT_BRICK_COUNT = 8;

/** What a branch opens onto: its direct children (the roots without one), preferred ones first, then by path. */
export function childrenOf(nodes: readonly ClassificationNode[], branch: ClassificationNode | null): ClassificationNode[] {
  const children = branch
    ? nodes.filter((node) => node.depth === branch.depth + 1 && node.path.startsWith(branch.path + PATH_SEPARATOR))
    : nodes.filter((node) => node.depth === 1);
  return children.sort((a, b) => Number(b.preferred) - Number(a.preferred) || a.path.localeCompare(b.path));
}

/** The branches above a node, root first: the steps of its trail. */
export function ancestorsOf(nodes: readonly ClassificationNode[], node: ClassificationNode): ClassificationNode[] {
  const byPath = new Map(nodes.map((candidate) => [candidate.path, candidate]));
  const parts = pathParts(node.path);
  const ancestors: ClassificationNode[] = [];
  for (let length = 1; length < parts.length; length++) {
    const ancestor = byPath.get(parts.slice(0, length).join(PATH_SEPARATOR));
    if (ancestor) ancestors.push(ancestor);
  }
  return ancestors;
}

/** The bricks the catalogue's articles use most, ties by the smaller id. */
export function frequentBricks(
  articles: readonly { gpc_category_id: number | null }[],
  count = FREQUENT_BRICK_COUNT,
): number[] {
  const uses = new Map<number, number>();
  for (const { gpc_category_id: id } of articles) if (id !== null) uses.set(id, (uses.get(id) ?? 0) + 1);
  return [...uses.entries()]
    .sort(([idA, usesA], [idB, usesB]) => usesB - usesA || idA - idB)
    .slice(0, count)
    .map(([id]) => id);
}

export const TRAIL_SEPARATOR = ' › ';

/** A path as a trail; a long one keeps its first part and its last two around an ellipsis. */
export function trailOf(path: string): string {
  const parts = pathParts(path);
  const shown = parts.length > 3 ? [parts[0]!, '…', ...parts.slice(-2)] : parts;
  return shown.join(TRAIL_SEPARATOR);
}

/** The bricks a classification stands for: itself when it is one, else every brick below it. */
export function leafIdsUnder(nodes: readonly ClassificationNode[], id: number): number[] {
  const node = nodes.find((candidate) => candidate.id === id);
  if (!node) return [];
  if (node.is_leaf) return [node.id];
  const prefix = node.path + PATH_SEPARATOR;
  return nodes.filter((candidate) => candidate.is_leaf && candidate.path.startsWith(prefix)).map((candidate) => candidate.id);
}

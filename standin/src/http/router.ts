import { ApiError } from './errors.ts';
import type { Method, Route } from './routes.ts';

interface CompiledRoute {
  route: Route;
  segments: string[];
}

export type Match = { route: Route; params: Record<string, string> } | { route: null; pathKnown: boolean };

/** Matches a path against the table: literal segments, `:name` segments capture one segment. */
export function compileRoutes(routes: readonly Route[]): (method: string, path: string) => Match {
  const compiled: CompiledRoute[] = routes.map((route) => ({ route, segments: route.path.split('/').filter(Boolean) }));
  const seen = new Set<string>();
  for (const { route } of compiled) {
    const id = `${route.method} ${route.path}`;
    if (seen.has(id)) throw new Error(`route ${id} is declared twice`);
    seen.add(id);
  }

  function paramsOf(segments: string[], parts: string[]): Record<string, string> | null {
    if (segments.length !== parts.length) return null;
    const params: Record<string, string> = {};
    for (const [index, segment] of segments.entries()) {
      const part = parts[index]!;
      if (segment.startsWith(':')) params[segment.slice(1)] = decodeSegment(part);
      else if (segment !== part) return null;
    }
    return params;
  }

  return (method, path) => {
    const parts = path.split('/').filter(Boolean);
    let pathKnown = false;
    // Literal segments win over parameters: `/terminals/me` before `/terminals/:id`.
    const candidates = compiled
      .map((entry) => ({ entry, params: paramsOf(entry.segments, parts) }))
      .filter((candidate) => candidate.params !== null)
      .sort((a, b) => countParams(a.entry.segments) - countParams(b.entry.segments));
    for (const { entry, params } of candidates) {
      pathKnown = true;
      if (entry.route.method === (method as Method)) return { route: entry.route, params: params! };
    }
    return { route: null, pathKnown };
  };
}

function decodeSegment(part: string): string {
  try {
    return decodeURIComponent(part);
  } catch {
    throw new ApiError(400, 'INVALID_PATH');
  }
}

function countParams(segments: string[]): number {
  return segments.filter((segment) => segment.startsWith(':')).length;
}

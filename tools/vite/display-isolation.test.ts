import { describe, expect, it } from 'vitest';
import { forbiddenChain } from './display-isolation.ts';

const graph: Record<string, string[]> = {
  '/r/src/customer-display/entry.tsx': ['/r/src/customer-display/page/view.tsx', '/r/src/platform/index.ts'],
  '/r/src/customer-display/page/view.tsx': ['/r/packages/caisse-core/src/cash/session.ts', '/r/node_modules/react/index.js'],
  '/r/src/platform/index.ts': [],
  '/r/src/till/screen.tsx': ['/r/src/services/api.ts'],
  '/r/src/money/format.ts': ['/r/src/services/api.ts'],
  '/r/src/customer-display/other.tsx': ['/r/src/money/format.ts'],
  '/r/src/customer-display/lines.tsx': ['/r/packages/caisse-core/src/catalogue/productRecord.ts', '/r/src/till/screen.tsx'],
  '/r/src/customer-display/boot.tsx': ['/r/src/boot/boot-sequence.ts'],
};
const importsOf = (id: string) => graph[id] ?? [];

describe('the display page module graph', () => {
  it.each([
    ['/r/src/customer-display/entry.tsx', null],
    ['/r/src/customer-display/other.tsx', ['/r/src/customer-display/other.tsx', '/r/src/money/format.ts', '/r/src/services/api.ts']],
    // The till's screens are out of bounds; the shared rules' folder of the same name is not.
    ['/r/src/customer-display/lines.tsx', ['/r/src/customer-display/lines.tsx', '/r/src/till/screen.tsx']],
    ['/r/src/customer-display/boot.tsx', ['/r/src/customer-display/boot.tsx', '/r/src/boot/boot-sequence.ts']],
  ])('from %s reaches %j', (entry, chain) => {
    expect(forbiddenChain(entry, importsOf)).toEqual(chain);
  });
});

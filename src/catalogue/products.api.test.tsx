import { QueryClientProvider } from '@tanstack/react-query';
import { renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { describe, expect, it } from 'vitest';
import { testQueryClient } from '../testing/query-client.ts';
import { serveStandinForFile } from '../testing/standin-for-file.ts';
import { createChangeStreamWatch } from '../services/change-stream-watch.ts';
import type { ChangeKind } from '../services/invalidation.ts';

const { unchangedCatalogue, useCatalogue } = await import('./products.api.ts');
const { adopt } = await import('../services/session.service.ts');
const { queryKey } = await import('../services/query-keys.ts');

const standin = await serveStandinForFile();

/** A till whose catalogue has been read, with a change stream whose clock the test sets. */
async function tillWithCatalogue() {
  const token = standin.token();
  adopt(token, 'fr');
  const client = testQueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
  const clock = { at: 0 };
  const stream = createChangeStreamWatch(() => clock.at);
  stream.live(true);
  const { result } = renderHook(() => useCatalogue(), { wrapper });
  await waitFor(() => expect(result.current.isSuccess).toBe(true));
  clock.at = Date.now() + 1;
  return { token, client, stream, clock };
}

describe('the catalogue the till holds, as nothing has changed it since it was read', () => {
  it.each<[string, (till: Awaited<ReturnType<typeof tillWithCatalogue>>) => unknown, boolean]>([
    ['the stream open all along, no change since', () => {}, true],
    ['a change that leaves the catalogue alone', ({ stream }) => stream.came('session.changed'), true],
    ...(['catalogue.changed', 'stock.changed'] as ChangeKind[]).map((kind): [string, (till: Awaited<ReturnType<typeof tillWithCatalogue>>) => unknown, boolean] => [
      `${kind} since`,
      ({ stream }) => stream.came(kind),
      false,
    ]),
    ['the stream dropped', ({ stream }) => stream.live(false), false],
    ['the stream dropped and opened again', ({ stream }) => (stream.live(false), stream.live(true)), false],
    ['marked stale (a sale of this till)', ({ client, token }) => client.invalidateQueries({ queryKey: queryKey('products', token), refetchType: 'none' }), false],
  ])('%s', async (_, meanwhile, held) => {
    const till = await tillWithCatalogue();
    await meanwhile(till);
    const catalogue = unchangedCatalogue(till.client, till.token, till.stream);
    expect(catalogue !== null).toBe(held);
    if (held) expect(catalogue).toBe(till.client.getQueryData(queryKey('products', till.token)));
  });

  it('a stream opened only after the catalogue was asked for vouches for nothing', async () => {
    const till = await tillWithCatalogue();
    const late = createChangeStreamWatch(() => till.clock.at);
    late.live(true);
    expect(unchangedCatalogue(till.client, till.token, late)).toBeNull();
    expect(unchangedCatalogue(till.client, 'another-token', till.stream)).toBeNull();
  });
});

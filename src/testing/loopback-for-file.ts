import { afterAll, beforeAll, beforeEach } from 'vitest';
import { startLoopbackService, type ArrivedRequest, type PlannedAnswer } from './loopback-service.ts';
import { serveFrom } from './service-address.ts';

/** A session token of the shop's owner, as the till reads it; a loopback service does not check its signature. */
export const LOOPBACK_OWNER_TOKEN = `h.${btoa(JSON.stringify({ sub: 'owner', establishmentId: 'shop', iat: 1, exp: 4_000_000_000 }))}.s`;

/**
 * A loopback service for the whole test file, answering each request with `answer`: started before
 * its tests, the interface's calls sent to it, what arrived forgotten before each test, closed after them.
 */
export function serveLoopbackForFile(answer: (request: ArrivedRequest) => PlannedAnswer) {
  let service: Awaited<ReturnType<typeof startLoopbackService>> | undefined;
  beforeAll(async () => {
    service = await startLoopbackService(answer);
    serveFrom(service.url);
  });
  afterAll(() => service?.close());
  beforeEach(() => {
    service!.arrived.length = 0;
  });
  return {
    /** What arrived since the test began. */
    get arrived(): ArrivedRequest[] {
      return service!.arrived;
    },
    /** Where it listens, once the file's tests have begun. */
    get url(): string {
      return service!.url;
    },
  };
}

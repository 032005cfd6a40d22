/**
 * Documents the service has not finished yet are asked for again, every 1.5 s for up to 21 s
 * after the first try, unless the screen that wants them has gone away.
 */
export const NOT_READY_RETRY_MS = 1500;
export const NOT_READY_DEADLINE_MS = 21_000;

/** A document the remote service is still producing. */
export class NotReadyError extends Error {
  constructor() {
    super('DOCUMENT_PDF_NOT_READY');
    this.name = 'NotReadyError';
  }
}

export interface WaitOptions {
  /** False once the screen is gone: the wait ends at the next check. */
  alive?: () => boolean;
  now?: () => number;
  sleep?: (ms: number) => Promise<void>;
}

const sleepFor = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export async function untilReady<T>(job: () => Promise<T>, options: WaitOptions = {}): Promise<T> {
  const { alive = () => true, now = Date.now, sleep = sleepFor } = options;
  const startedAt = now();
  for (;;) {
    try {
      return await job();
    } catch (error) {
      if (!(error instanceof NotReadyError) || !alive()) throw error;
      if (now() - startedAt + NOT_READY_RETRY_MS > NOT_READY_DEADLINE_MS) throw error;
    }
    await sleep(NOT_READY_RETRY_MS);
    if (!alive()) throw new NotReadyError();
  }
}

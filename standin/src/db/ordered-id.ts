import { randomFillSync } from 'node:crypto';

// Random bytes drawn in bulk: one draw from the system serves many ids.
const POOL_IDS = 256;
const pool = Buffer.alloc(POOL_IDS * 8);
let poolAt = pool.length;

// The last id's millisecond and its counter within it (12 bits), so that ids keep their order
// within a millisecond and when the clock steps back.
let lastMs = 0;
let sequence = 0;

/**
 * A UUID (version 7) that sorts after every one this process made before: the time in
 * milliseconds, a counter, then 62 random bits. Rows written with such ids land at the end of
 * their id index, where a random UUID would dirty a page anywhere in it (a page more per row in the
 * log at each commit, and the splits that come with scattered inserts).
 */
export function orderedId(now: number = Date.now()): string {
  if (now > lastMs) {
    lastMs = now;
    sequence = 0;
  } else if (++sequence > 0xfff) {
    // More than 4,096 ids in one millisecond, or a clock set back: borrow the next millisecond.
    lastMs += 1;
    sequence = 0;
  }
  if (poolAt === pool.length) {
    randomFillSync(pool);
    poolAt = 0;
  }
  const random = pool.subarray(poolAt, (poolAt += 8));
  random[0] = (random[0]! & 0x3f) | 0x80;
  const hex = random.toString('hex');
  const time = lastMs.toString(16).padStart(12, '0');
  return `${time.slice(0, 8)}-${time.slice(8)}-7${sequence.toString(16).padStart(3, '0')}-${hex.slice(0, 4)}-${hex.slice(4)}`;
}

import { expect, it } from 'vitest';
import { nextSeq } from './seq';

it('numbers snapshots upwards, whatever the clock does', () => {
  // The clock: first run, two posts in one millisecond, then the clock steps back an hour.
  const clock = [1_700_000_000_000, 1_700_000_000_000, 1_700_000_000_000, 1_699_996_400_000, 1_700_000_000_500];
  const seqs: number[] = [];
  let seq = 0;
  for (const now of clock) {
    seq = nextSeq(seq, now);
    seqs.push(seq);
  }
  expect(seqs).toEqual([1_700_000_000_000, 1_700_000_000_001, 1_700_000_000_002, 1_700_000_000_003, 1_700_000_000_500]);
});

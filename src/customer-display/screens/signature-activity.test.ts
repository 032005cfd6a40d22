import { describe, expect, it } from 'vitest';
import { createActivityThrottle } from './signature-activity';

describe('the signing signal', () => {
  it.each([
    [[0, 100], [true, false]],
    [[0, 4_999, 5_000], [true, false, true]],
    [[1_000, 3_000, 7_000, 9_000, 12_000], [true, false, true, false, true]],
  ])('at %j lets through %j', (instants, passed) => {
    let now = 0;
    const mayReport = createActivityThrottle(() => now);
    expect(instants.map((at) => ((now = at), mayReport()))).toEqual(passed);
  });
});

import { describe, expect, it } from 'vitest';
import { NotReadyError } from '../../printing/flows/not-ready.ts';
import { createQrLink } from './qr-link.ts';

/** Waits that pass at once on a clock of their own. */
function instantWaits() {
  let clock = 0;
  return { now: () => clock, sleep: async (ms: number) => void (clock += ms) };
}

describe('the QR code’s link', () => {
  it.each([
    ['two refusals while the receipt is made, then the link', 2, { step: 'done', url: 'https://r/1' }, 3],
    ['still in the making after 21 s: not ready, after the first try and 14 waits', Infinity, { step: 'failed', url: null }, 15],
  ])('%s', async (_, refusals, expected, asked) => {
    let calls = 0;
    const link = createQrLink(
      's-1',
      async () => {
        calls += 1;
        if (calls <= refusals) throw new NotReadyError();
        return 'https://r/1';
      },
      instantWaits(),
    );
    await link.run();
    expect(link.state.get()).toEqual(expected);
    expect(calls).toBe(asked);
  });

  it('stops asking once the panel has gone', async () => {
    let calls = 0;
    const link = createQrLink('s-1', async () => {
      calls += 1;
      link.state.setAlive(false);
      throw new NotReadyError();
    }, instantWaits());
    await link.run();
    expect(calls).toBe(1);
  });
});

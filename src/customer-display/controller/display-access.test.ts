import { describe, expect, it, vi } from 'vitest';
import { createDisplayAccess } from './display-access';
import { fakeDisplayLink } from './fake-display-link';

const IDENTITY = { shop: { name: 'Atelier', logoUrl: null }, money: { currency: 'EUR', locale: 'fr', legalCountryCode: 'FR' } };

describe('access to the customer display', () => {
  it('makes no controller on phones and tablets', () => {
    const createLink = vi.fn(fakeDisplayLink);
    const access = createDisplayAccess({ setting: 'mobile', inTraining: () => false, createLink: () => createLink().link });
    const action = vi.fn();
    access.use(action);
    expect([action.mock.calls.length, createLink.mock.calls.length, access.isDisplayPresent()]).toEqual([0, 0, false]);
  });

  it('makes one controller on first use, and keeps every failure from the caller', () => {
    const created = vi.fn(() => fakeDisplayLink().link);
    const access = createDisplayAccess({ setting: 'desktop', inTraining: () => false, createLink: created });
    const seen = new Set<unknown>();
    access.use((controller) => seen.add(controller));
    expect(() =>
      access.use(() => {
        throw new Error('display fault');
      }),
    ).not.toThrow();
    access.use((controller) => seen.add(controller));
    expect([created.mock.calls.length, seen.size]).toEqual([1, 1]);
  });

  it('a till without any transport works on without a display', () => {
    const access = createDisplayAccess({
      setting: 'browser',
      inTraining: () => false,
      createLink: () => {
        throw new Error('no channel');
      },
    });
    const action = vi.fn();
    expect(() => access.use(action)).not.toThrow();
    expect(action).not.toHaveBeenCalled();
  });

  it('during training gives the screens nothing and sends the displays to the welcome once', () => {
    let training = false;
    const { link, posted } = fakeDisplayLink();
    const access = createDisplayAccess({ setting: 'desktop', inTraining: () => training, createLink: () => link });
    access.use((controller) => {
      controller.setIdentity(IDENTITY);
      controller.show({ type: 'cart', kind: 'sale', lines: [], totals: { reductions: [], ecoPartCents: 0, subtotalCents: 0, totalTtcCents: 0 } });
    });
    training = true;
    const action = vi.fn();
    access.use(action);
    access.use(action);
    expect(action).not.toHaveBeenCalled();
    expect(posted.map((message) => message.snapshot.screen.type)).toEqual(['cart', 'idle']);
    training = false;
    access.use(action);
    expect(action).toHaveBeenCalledTimes(1);
  });
});

import { expect, test } from 'vitest';
import { createShopLockNotice } from './shop-lock-notice.ts';

test('a locked shop is reported once per episode, and only with a session and a shop still cached as active', () => {
  const notice = createShopLockNotice();
  expect(notice.signalled(false, 'active')).toBe(false);
  expect(notice.signalled(true, 'inactive')).toBe(false);
  expect(notice.signalled(true, 'active')).toBe(true);
  expect(notice.signalled(true, 'active')).toBe(false);
  notice.statusSeen('inactive');
  expect(notice.signalled(true, 'active')).toBe(false);
  notice.statusSeen('active');
  expect(notice.signalled(true, 'active')).toBe(true);
});

import type { ArchiveExportRow } from '@tarvo/caisse-core';
import { expect, test } from 'vitest';
import { archiveRefreshDelay } from './archive-list.ts';

const now = new Date('2026-12-14T10:00:00Z');
const row = (status: ArchiveExportRow['status'], secondsAgo: number): ArchiveExportRow => ({
  id: `${status}-${secondsAgo}`,
  first_day: '2026-12-01',
  last_day: '2026-12-13',
  status,
  created_at: new Date(now.getTime() - secondsAgo * 1000).toISOString(),
  closure: null,
});

test.each([
  ['nothing pending', [row('ready', 10), row('failed', 10)], false],
  ['a pending archive just made', [row('ready', 10), row('pending', 1)], 3000],
  ['a pending archive a second short of five minutes', [row('pending', 299)], 3000],
  ['a pending archive five minutes old', [row('pending', 300)], false],
  ['an old pending archive beside a young one', [row('pending', 3600), row('pending', 30)], 3000],
  ['no rows', [], false],
])('the list is asked again every 3 seconds only while an archive younger than five minutes is pending: %s', (_case, rows, delay) => {
  expect(archiveRefreshDelay(rows, now)).toBe(delay);
});

import type { ArchiveExportRow } from '@tarvo/caisse-core';
import { useSingleRun } from '../components';

/**
 * Making an archive, one at a time: a press while one is being asked for is ignored; the new row
 * goes to `adopt`, a refusal shows as `failed` until the next try.
 */
export function useArchiveCreation(create: () => Promise<ArchiveExportRow>, adopt: (row: ArchiveExportRow) => void) {
  const { busy, failed, run } = useSingleRun(async () => adopt(await create()));
  return { creating: busy, failed, run };
}

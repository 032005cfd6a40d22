import { useRef, useState } from 'react';
import type { ArchiveExportRow } from '@tarvo/caisse-core';

/**
 * Making an archive, one at a time: a press while one is being asked for is ignored; the new row
 * goes to `adopt`, a refusal shows as `failed` until the next try.
 */
export function useArchiveCreation(create: () => Promise<ArchiveExportRow>, adopt: (row: ArchiveExportRow) => void) {
  const [creating, setCreating] = useState(false);
  const [failed, setFailed] = useState(false);
  const running = useRef(false);
  const run = async () => {
    if (running.current) return;
    running.current = true;
    setCreating(true);
    setFailed(false);
    try {
      adopt(await create());
    } catch {
      setFailed(true);
    } finally {
      running.current = false;
      setCreating(false);
    }
  };
  return { creating, failed, run };
}

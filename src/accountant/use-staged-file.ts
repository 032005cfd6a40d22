import { useCallback, useEffect, useRef, useState } from 'react';
import type { StagedFile } from './accountant.api.ts';
import { stageFile, type AccountantFile } from './accountant-file.ts';

export interface Staging {
  staged: StagedFile | 'pending' | 'failed';
  /** The refusal's code when the service gave one. */
  failure: string | null;
  retry: () => void;
}

/** Stages the file once for this opening; a failure may be retried without closing. */
export function useStagedFile(file: AccountantFile): Staging {
  const [staged, setStaged] = useState<Staging['staged']>('pending');
  const [failure, setFailure] = useState<string | null>(null);
  // The attempt under way: a remount of the same opening waits for it rather than staging again.
  const attempt = useRef<{ file: AccountantFile; round: number; run: Promise<StagedFile> } | null>(null);

  const follow = useCallback((run: Promise<StagedFile>) => {
    let current = true;
    run.then(
      (answer) => current && setStaged(answer),
      (error: unknown) => {
        if (!current) return;
        setFailure(error instanceof Error ? error.message : null);
        setStaged('failed');
      },
    );
    return () => {
      current = false;
    };
  }, []);

  const [round, setRound] = useState(0);
  useEffect(() => {
    if (attempt.current?.file !== file || attempt.current.round !== round) attempt.current = { file, round, run: stageFile(file) };
    return follow(attempt.current.run);
  }, [file, round, follow]);

  const retry = useCallback(() => {
    setStaged('pending');
    setFailure(null);
    setRound((value) => value + 1);
  }, []);

  return { staged, failure, retry };
}

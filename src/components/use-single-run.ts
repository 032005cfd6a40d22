import { useRef, useState } from 'react';

/**
 * An action run one at a time: a press while it runs is ignored; a throw shows as `failed` until
 * the next try.
 */
export function useSingleRun(action: () => Promise<void>) {
  const [busy, setBusy] = useState(false);
  const [failed, setFailed] = useState(false);
  const running = useRef(false);
  const run = async () => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    setFailed(false);
    try {
      await action();
    } catch {
      setFailed(true);
    } finally {
      running.current = false;
      setBusy(false);
    }
  };
  return { busy, failed, run };
}

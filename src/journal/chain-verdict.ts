// This run's last verdict on the journal's chain. The journal's "intact chain" badge must not go
// on claiming an intact chain once a verification has found a break, so the verification panel
// notes every answer here and the badge reads it. No verification yet counts as intact: the
// badge keeps its usual reassurance until this run has evidence against it.
import { useSyncExternalStore } from 'react';

let intact = true;
const listeners = new Set<() => void>();

export function noteVerification(valid: boolean): void {
  if (intact === valid) return;
  intact = valid;
  for (const listener of listeners) listener();
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

const currentVerdict = () => intact;

export function useChainIntact(): boolean {
  return useSyncExternalStore(subscribe, currentVerdict, currentVerdict);
}

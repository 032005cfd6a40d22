import { createValueSignal } from '../services/signals.ts';

/** Set while the Updates page installs: the frame counts the till as busy until it restarts or fails. */
export const installRunning = createValueSignal(false);

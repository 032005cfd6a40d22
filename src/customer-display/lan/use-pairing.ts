/**
 * The pairing panel's code: asked for once on opening (one request at a time), shown until a
 * display used it or it expired, and closed again when the panel closes, also when the panel
 * closed before the code came.
 */
import { useCallback, useEffect, useRef, useState, useSyncExternalStore } from 'react';
import type { LanCommands } from './lan-commands.ts';
import type { LanState } from './lan-state.ts';

export const PAIRING_POLL_MS = 1000;

export interface PairingView {
  code: { code: string; expiresAtMs: number } | null;
  refusal: 'cooldown' | 'failed' | null;
  requesting: boolean;
  now: number;
  requestCode(): void;
}

export function usePairing(commands: LanCommands, state: LanState, clock: () => number = Date.now): PairingView {
  const status = useSyncExternalStore(state.status.subscribe, state.status.get);
  const [code, setCode] = useState<PairingView['code']>(null);
  const [refusal, setRefusal] = useState<PairingView['refusal']>(null);
  const [requesting, setRequesting] = useState(false);
  const [now, setNow] = useState(clock);
  const shown = useRef(true);
  const opened = useRef(false);
  const busy = useRef(false);
  const sawPending = useRef(false);

  const requestCode = useCallback(() => {
    if (busy.current) return;
    busy.current = true;
    setRequesting(true);
    setRefusal(null);
    void commands.openPairing().then((answer) => {
      busy.current = false;
      if (!shown.current) {
        if ('code' in answer) void commands.closePairing();
        return;
      }
      setRequesting(false);
      if ('refusal' in answer) {
        setRefusal(answer.refusal);
        return;
      }
      opened.current = true;
      sawPending.current = false;
      setCode(answer);
      void commands.status();
    });
  }, [commands]);

  useEffect(() => {
    shown.current = true;
    requestCode();
    void commands.status();
    const timer = setInterval(() => {
      setNow(clock());
      void commands.status();
    }, PAIRING_POLL_MS);
    return () => {
      shown.current = false;
      clearInterval(timer);
      if (opened.current) void commands.closePairing();
    };
  }, [commands]);

  // The code goes once the server, having shown it pending, shows none (a display used it, or it expired).
  useEffect(() => {
    if (!code) return;
    if (status.pairing !== null) sawPending.current = true;
    else if (sawPending.current) setCode(null);
  }, [status, code]);
  useEffect(() => {
    if (code && now >= code.expiresAtMs) setCode(null);
  }, [code, now]);

  return { code, refusal, requesting, now, requestCode };
}

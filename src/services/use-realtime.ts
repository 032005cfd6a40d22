import { useQueryClient } from '@tanstack/react-query';
import { useEffect } from 'react';
import { apiUrl, updateRequired } from './api.ts';
import { connectivity } from './connectivity.service.ts';
import { beat } from './heartbeat.service.ts';
import { changeStream } from './change-stream-watch.ts';
import { kindsCover, type ChangeKind } from './invalidation.ts';
import { createRealtimeClient } from './realtime.service.ts';
import { callService } from './remote-call.ts';
import { createEventSignal } from './signals.ts';

/** Fired by each platform event of the stream; the update client checks for an update on it. */
export const updateCheckRequested = createEventSignal();

/** Every change event, with the register that caused it. */
export const changeEvents = createEventSignal<{ kind: ChangeKind; terminalId: string | undefined }>();

/** Keeps the change stream open while the session has a token and its register is ready. */
export function useRealtime(token: string | null, registerReady: boolean): void {
  const client = useQueryClient();
  useEffect(() => {
    if (!token || !registerReady) return;
    const realtime = createRealtimeClient({
      buyTicket: async () => (await callService<{ ticket: string }>('/realtime/ticket', { method: 'POST', bearer: token })).ticket,
      openStream: (url) => new EventSource(url),
      streamUrl: (ticket) => apiUrl(`/realtime/stream?ticket=${encodeURIComponent(ticket)}`),
      updateRequired: () => updateRequired.get() !== null,
      invalidate: (kinds) => void client.invalidateQueries({ predicate: (query) => kindsCover(kinds, token, query.queryKey) }),
      onEvent: (kind, terminalId) => {
        changeStream.came(kind);
        if (kind === 'register.taken_over') beat();
        changeEvents.emit({ kind, terminalId });
      },
      onLive: (live) => changeStream.live(live),
      onUpdateCheck: () => updateCheckRequested.emit(),
      reportSuccess: () => connectivity.reportSuccess(),
      streamCheck: () => connectivity.streamCheck(),
    });
    realtime.start();
    const stopOnUnload = () => realtime.stop();
    window.addEventListener('pagehide', stopOnUnload);
    return () => {
      window.removeEventListener('pagehide', stopOnUnload);
      realtime.stop();
    };
  }, [client, token, registerReady]);
}

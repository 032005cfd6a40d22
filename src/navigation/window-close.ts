import type { Platform } from '../platform';
import type { LeaveGuardStore } from './leave-guard.ts';

type CloseAnswer = 'asking' | 'close' | 'stay';
type Guard = Pick<LeaveGuardStore, 'requestLeave' | 'hasSources' | 'subscribeSources'>;
type Host = Pick<Platform, 'setting' | 'windowLabel' | 'listen' | 'invoke'>;

/**
 * Inside the desktop host, this window's close requests go through the leave guard: the host is
 * told at once that the user is being asked (it closes the window itself when no answer comes),
 * then whether to close. Answers the stop function; elsewhere nothing is installed.
 */
export function interceptWindowClose(guard: Pick<Guard, 'requestLeave'>, host: Host): () => void {
  if (host.setting !== 'desktop') return () => undefined;
  // The request to answer: a new one while the user is asked replaces it (the host waits on the newest).
  let waiting: number | null = null;
  const answer = (id: number, value: CloseAnswer) =>
    host.invoke('plugin:window|answer_close_request', { id, answer: value }).catch((error: unknown) => {
      console.warn('window close answer refused', error);
    });
  const settle = (value: 'close' | 'stay') => () => {
    if (waiting === null) return;
    const id = waiting;
    waiting = null;
    void answer(id, value);
  };

  let stopped = false;
  let unlisten: (() => void) | null = null;
  host
    .listen<{ label: string; id?: number }>('window:close-requested', ({ label, id }) => {
      if (label !== host.windowLabel || typeof id !== 'number') return;
      void answer(id, 'asking');
      const asking = waiting !== null;
      waiting = id;
      if (!asking) guard.requestLeave(settle('close'), { onStay: settle('stay') });
    })
    .then(
      (stop) => {
        if (stopped) stop();
        else unlisten = stop;
      },
      () => console.warn('window close interception refused'),
    );
  return () => {
    stopped = true;
    unlisten?.();
  };
}

/** The close requests are intercepted only while something can hold unsaved edits. */
export function interceptWhileGuarding(guard: Guard, host: Host): () => void {
  let stop: (() => void) | null = null;
  const follow = () => {
    if (guard.hasSources() && !stop) {
      stop = interceptWindowClose(guard, host);
    } else if (!guard.hasSources() && stop) {
      stop();
      stop = null;
    }
  };
  follow();
  const unsubscribe = guard.subscribeSources(follow);
  return () => {
    unsubscribe();
    stop?.();
  };
}

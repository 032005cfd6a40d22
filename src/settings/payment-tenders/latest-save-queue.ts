/**
 * Saves that run one at a time where only the latest wish counts: a value pushed while a save runs
 * waits, replacing any other waiting one. A failure drops what waits, since it was built on the
 * refused value.
 */
export interface LatestSaveQueue<T> {
  push(value: T): void;
  /** A save runs or waits. */
  busy(): boolean;
}

export function latestSaveQueue<T, A>(
  save: (value: T) => Promise<A>,
  handlers: { saved(answer: A, settled: boolean): void; failed(error: unknown): void },
): LatestSaveQueue<T> {
  let running = false;
  let waiting: { value: T } | null = null;
  const run = (value: T) => {
    running = true;
    save(value).then(
      (answer) => {
        const next = waiting;
        waiting = null;
        running = false;
        handlers.saved(answer, next === null);
        if (next) run(next.value);
      },
      (error: unknown) => {
        waiting = null;
        running = false;
        handlers.failed(error);
      },
    );
  };
  return {
    push(value) {
      if (running) waiting = { value };
      else run(value);
    },
    busy: () => running || waiting !== null,
  };
}

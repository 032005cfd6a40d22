// A typed barcode is committed once it looks whole (8, 12, 13 or 14 characters) after a short
// pause, or at once when the field is left; a committed code is looked up in the barcode
// database once, and the answer (or its failure) is kept for the whole run.

export const BARCODE_COMMIT_DELAY_MS = 400;
const WHOLE_LENGTHS = new Set([8, 12, 13, 14]);
export const LOOKUP_MIN_LENGTH = 8;

/** The pause before a typed code commits by itself, or null when only leaving the field commits it. */
export function commitDelay(code: string): number | null {
  return WHOLE_LENGTHS.has(code.trim().length) ? BARCODE_COMMIT_DELAY_MS : null;
}

export interface BarcodeEntry {
  name?: string | null;
  brand?: string | null;
  gpc_category_id?: number | null;
  image_url?: string | null;
}

/** Answers of the database by code, never asked twice: a failure is remembered as "nothing known". */
export function createBarcodeLookup(fetchEntry: (code: string) => Promise<BarcodeEntry | null>) {
  const answers = new Map<string, Promise<BarcodeEntry | null>>();
  return (code: string): Promise<BarcodeEntry | null> => {
    const trimmed = code.trim();
    if (trimmed.length < LOOKUP_MIN_LENGTH) return Promise.resolve(null);
    let answer = answers.get(trimmed);
    if (!answer) {
      answer = fetchEntry(trimmed).catch(() => null);
      answers.set(trimmed, answer);
    }
    return answer;
  };
}

/** Tracks the committed code of one field: typing arms a timer, leaving commits at once. */
// The browser's timer functions refuse any receiver but the window ("Illegal invocation"): they are
// called through lambdas, which also lets fake clocks installed later take effect.
const WINDOW_TIMERS = {
  set: (run: () => void, delayMs: number) => setTimeout(run, delayMs),
  clear: (timer: ReturnType<typeof setTimeout>) => clearTimeout(timer),
};

export function createBarcodeCommitter(onCommit: (code: string) => void, timers: typeof WINDOW_TIMERS = WINDOW_TIMERS) {
  let committed = '';
  let timer: ReturnType<typeof setTimeout> | null = null;
  const commit = (code: string) => {
    if (timer) timers.clear(timer);
    timer = null;
    const trimmed = code.trim();
    if (trimmed === committed) return;
    committed = trimmed;
    onCommit(trimmed);
  };
  return {
    typed(code: string) {
      if (timer) timers.clear(timer);
      timer = null;
      const delay = commitDelay(code);
      if (delay !== null && code.trim() !== committed) timer = timers.set(() => commit(code), delay);
    },
    left: commit,
    /** The code the article starts with counts as already committed. */
    reset(code: string) {
      committed = code.trim();
    },
    dispose() {
      if (timer) timers.clear(timer);
    },
  };
}

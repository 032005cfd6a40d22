// A barcode scanner types like a keyboard, only faster: keys that follow each other closely enough
// make a code, Enter ends it. Shared by every screen that accepts scans.

export const SCAN_GAP_MS = 100;
/** Inside a field that lets scans through, typing must be told apart from a scan more strictly. */
export const SCAN_THROUGH_GAP_MS = 50;
export const MIN_SCAN_LENGTH = 4;

/** Where a key lands: outside any text field, in a field that lets scans through, or in a plain field. */
export type KeyPlace = { readonly kind: 'outside' } | { readonly kind: 'scan_through'; readonly value: string } | { readonly kind: 'field' };

export interface ScanKey {
  readonly key: string;
  readonly at: number;
  readonly place: KeyPlace;
  readonly modified: boolean;
}

/** What the binding must do with the key: nothing, or end a scan (and give a scan-through field its value back). */
export type KeyVerdict = { readonly kind: 'pass' } | { readonly kind: 'scan'; readonly code: string; readonly restore: string | null };

const PASS: KeyVerdict = { kind: 'pass' };

export function createScanReader() {
  let buffer = '';
  let lastAt = -Infinity;
  let mode: 'outside' | 'scan_through' | null = null;
  let valueBefore: string | null = null;
  const clear = () => {
    buffer = '';
    mode = null;
    valueBefore = null;
  };
  const gapOf = (kind: 'outside' | 'scan_through') => (kind === 'outside' ? SCAN_GAP_MS : SCAN_THROUGH_GAP_MS);

  return {
    key(event: ScanKey): KeyVerdict {
      const { place } = event;
      if (place.kind === 'field' || event.modified) {
        clear();
        return PASS;
      }
      const close = mode === place.kind && event.at - lastAt <= gapOf(place.kind);
      if (event.key === 'Enter') {
        const code = buffer;
        const restore = valueBefore;
        const scanned = close && code.length >= MIN_SCAN_LENGTH;
        clear();
        return scanned ? { kind: 'scan', code, restore } : PASS;
      }
      if (event.key.length !== 1) return PASS;
      if (!close) {
        buffer = '';
        mode = place.kind;
        valueBefore = place.kind === 'scan_through' ? place.value : null;
      }
      buffer += event.key;
      lastAt = event.at;
      return PASS;
    },
    reset: clear,
  };
}

export type ScanReader = ReturnType<typeof createScanReader>;

/** Fields marked with this attribute hand fast bursts to the scan reader. */
export const SCAN_THROUGH_ATTRIBUTE = 'data-scan-through';

function placeOf(target: EventTarget | null): KeyPlace {
  if (!(target instanceof HTMLElement)) return { kind: 'outside' };
  const field = target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement;
  if (field && target.hasAttribute(SCAN_THROUGH_ATTRIBUTE)) return { kind: 'scan_through', value: target.value };
  if (field || target.isContentEditable || target instanceof HTMLSelectElement) return { kind: 'field' };
  return { kind: 'outside' };
}

/** Sets a controlled field's value the way typing would, so its owner sees the change. */
function restoreValue(field: HTMLInputElement | HTMLTextAreaElement, value: string) {
  const prototype = field instanceof HTMLInputElement ? HTMLInputElement.prototype : HTMLTextAreaElement.prototype;
  Object.getOwnPropertyDescriptor(prototype, 'value')?.set?.call(field, value);
  field.dispatchEvent(new Event('input', { bubbles: true }));
}

/** Listens to the document's keys and hands each complete scan over; returns the detach function. */
export function listenForScans(onScan: (code: string) => void, now: () => number = () => performance.now()): () => void {
  const reader = createScanReader();
  const onKeyDown = (event: KeyboardEvent) => {
    const verdict = reader.key({ key: event.key, at: now(), place: placeOf(event.target), modified: event.ctrlKey || event.metaKey || event.altKey });
    if (verdict.kind !== 'scan') return;
    // The scan is ours: the field's own Enter handling must not see it as typed input.
    event.preventDefault();
    event.stopPropagation();
    const target = event.target;
    if (verdict.restore !== null && (target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement)) restoreValue(target, verdict.restore);
    onScan(verdict.code);
  };
  document.addEventListener('keydown', onKeyDown, true);
  return () => document.removeEventListener('keydown', onKeyDown, true);
}

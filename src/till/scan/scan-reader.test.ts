import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { listenForScans, MIN_SCAN_LENGTH, SCAN_GAP_MS, SCAN_THROUGH_ATTRIBUTE, SCAN_THROUGH_GAP_MS } from './scan-reader.ts';

let scans: string[];
let detach: () => void;

beforeEach(() => {
  vi.useFakeTimers();
  scans = [];
  detach = listenForScans((code) => scans.push(code), () => Date.now());
  document.body.innerHTML = '';
});
afterEach(() => {
  detach();
  vi.useRealTimers();
});

/** Types each key into the target, waiting `gapMs` before each one after the first. */
function burst(target: HTMLElement, keys: string, gapMs: number) {
  [...keys, 'Enter'].forEach((key, index) => {
    if (index > 0) vi.advanceTimersByTime(gapMs);
    const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true });
    const typed = target.dispatchEvent(event);
    // A field only takes what nothing stopped, as a browser would.
    if (typed && key.length === 1 && target instanceof HTMLInputElement) target.value += key;
  });
}

describe('outside text fields', () => {
  test.each([
    [SCAN_GAP_MS - 1, ['3760123456789']],
    [SCAN_GAP_MS, ['3760123456789']],
    [SCAN_GAP_MS + 1, []],
  ])('keys %i ms apart make a scan: %j', (gap, expected) => {
    burst(document.body, '3760123456789', gap);
    expect(scans).toEqual(expected);
  });

  test(`a code shorter than ${MIN_SCAN_LENGTH} characters is ignored`, () => {
    burst(document.body, '123', 10);
    burst(document.body, '1234', 10);
    expect(scans).toEqual(['1234']);
  });

  test('a slow key before a fast burst starts the code afresh', () => {
    document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'x', bubbles: true }));
    vi.advanceTimersByTime(500);
    burst(document.body, 'ABCD1234', 20);
    expect(scans).toEqual(['ABCD1234']);
  });

  test('keys typed in a plain field are the field’s', () => {
    const field = document.body.appendChild(document.createElement('input'));
    burst(field, '3760123456789', 10);
    expect(scans).toEqual([]);
    expect(field.value).toBe('3760123456789');
  });
});

describe('in a scan-through field', () => {
  const scanField = (value: string) => {
    const field = document.body.appendChild(document.createElement('input'));
    field.setAttribute(SCAN_THROUGH_ATTRIBUTE, '');
    field.value = value;
    return field;
  };

  test('a fast burst is a scan and the field gets back its value from before it', () => {
    const field = scanField('note');
    const seen: string[] = [];
    field.addEventListener('input', () => seen.push(field.value));
    burst(field, '3760123456789', SCAN_THROUGH_GAP_MS);
    expect(scans).toEqual(['3760123456789']);
    expect(field.value).toBe('note');
    expect(seen).toEqual(['note']);
  });

  test('keys slower than the field’s gap stay typing', () => {
    const field = scanField('');
    burst(field, '3760123456789', SCAN_THROUGH_GAP_MS + 1);
    expect(scans).toEqual([]);
    expect(field.value).toBe('3760123456789');
  });
});

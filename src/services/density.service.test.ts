import { beforeEach, expect, test, vi } from 'vitest';
import { densityPreference, effectiveDensity, initDensity, setDensityPreference } from './density.service.ts';

function pointer(coarse: boolean) {
  window.matchMedia = vi.fn((query: string) => ({ matches: coarse && query === '(pointer: coarse)' }) as MediaQueryList);
}

beforeEach(() => {
  localStorage.clear();
  pointer(false);
});

test('automatic follows the pointer; a stored choice wins', () => {
  expect(densityPreference()).toBe('auto');
  expect(effectiveDensity()).toBe('standard');
  pointer(true);
  expect(effectiveDensity()).toBe('touch');
  setDensityPreference('standard');
  expect(effectiveDensity()).toBe('standard');
  expect(document.documentElement.dataset.density).toBe('standard');
  setDensityPreference('auto');
  expect(localStorage.getItem('tarvo.ui.density')).toBeNull();
  expect(document.documentElement.dataset.density).toBe('touch');
});

test('a change made in another window reaches the root element', () => {
  initDensity();
  expect(document.documentElement.dataset.density).toBe('standard');
  localStorage.setItem('tarvo.ui.density', 'touch');
  window.dispatchEvent(new StorageEvent('storage', { key: 'tarvo.ui.density' }));
  expect(document.documentElement.dataset.density).toBe('touch');
});

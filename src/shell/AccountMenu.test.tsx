import { act, fireEvent, render, screen } from '@testing-library/react';
import { expect, test, vi } from 'vitest';
import { zoom } from '../services/zoom.service.ts';
import { AccountMenu } from './AccountMenu';

// Inside the desktop host; the web view's zoom command answers nothing.
vi.mock('../platform', async (original) => {
  const actual = await original<typeof import('../platform')>();
  return { ...actual, platform: { ...actual.platform, setting: 'desktop', name: 'linux', invoke: async () => null } };
});

test('the display size rows step the zoom and offer a reset only away from 100 %', () => {
  const onShortcuts = vi.fn();
  render(<AccountMenu open onClose={() => undefined} viewer={null} place="" rows={[]} requestLeave={() => undefined} onShortcuts={onShortcuts} />);
  const level = () => screen.getByTestId('zoom-level').textContent?.replace(/\s/g, '');
  expect(level()).toBe('100%');
  expect(screen.queryByTestId('zoom-reset')).toBeNull();

  fireEvent.click(screen.getByTestId('zoom-in'));
  expect(level()).toBe('110%');
  expect(screen.getByTestId('zoom-reset').textContent).toContain('Ctrl');
  fireEvent.click(screen.getByTestId('zoom-reset'));
  expect(level()).toBe('100%');

  act(() => {
    zoom.zoomOut();
    zoom.zoomOut();
  });
  expect(level()).toBe('80%');
  expect(screen.getByTestId('zoom-out').hasAttribute('disabled')).toBe(true);

  fireEvent.click(screen.getByTestId('shortcuts-open'));
  expect(onShortcuts).toHaveBeenCalledOnce();
});

import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import '../i18n';
import { feedback } from '../services/feedback.service.ts';
import { DeviceSection } from './DeviceSection';

beforeEach(() => {
  window.localStorage.clear();
  feedback.setSoundEnabled(true);
});
afterEach(() => vi.restoreAllMocks());

const soundSwitch = () => screen.getByRole('switch', { name: 'Sons de la caisse' });

test('the switch turns the tones off and on for this computer, and the test plays only while they are on', () => {
  render(<DeviceSection />);
  expect(soundSwitch().getAttribute('aria-checked')).toBe('true');
  const play = vi.spyOn(feedback, 'playTestSequence').mockImplementation(() => undefined);
  fireEvent.click(screen.getByRole('button', { name: 'Écouter' }));
  expect(play).toHaveBeenCalledOnce();

  act(() => fireEvent.click(soundSwitch()));
  expect([soundSwitch().getAttribute('aria-checked'), window.localStorage.getItem('caisse.feedback-sound'), feedback.soundEnabled()]).toEqual(['false', '0', false]);
  expect((screen.getByRole('button', { name: 'Écouter' }) as HTMLButtonElement).disabled).toBe(true);
  act(() => fireEvent.click(soundSwitch()));
  expect(window.localStorage.getItem('caisse.feedback-sound')).toBe('1');
  expect(screen.queryByText(/n'a pas pu être enregistré/)).toBeNull();
});

test('a choice the computer cannot store still applies, and says it was not saved', () => {
  render(<DeviceSection />);
  vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
    throw new DOMException('full', 'QuotaExceededError');
  });
  act(() => fireEvent.click(soundSwitch()));
  expect(feedback.soundEnabled()).toBe(false);
  expect(screen.getByText("Ce choix n'a pas pu être enregistré sur cet appareil : il vaut jusqu'à la fermeture de la caisse.")).toBeTruthy();
});

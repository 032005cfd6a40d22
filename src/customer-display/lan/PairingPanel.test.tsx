import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '../../i18n';
import { PairingPanel } from './PairingPanel';
import { fakeLanServer, running } from './lan-testing.ts';

beforeEach(() => vi.useFakeTimers({ now: 1_000_000 }));
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function openPanel(server: ReturnType<typeof fakeLanServer>) {
  const onClose = vi.fn();
  const view = render(<PairingPanel onClose={onClose} commands={server.commands} state={server.state} settings={server.settings} clock={Date.now} />);
  return { onClose, view };
}
const settle = () => act(async () => void (await vi.advanceTimersByTimeAsync(0)));

describe('pairing panel', () => {
  it('shows the address, the link as a QR code and the code with its countdown, polling every second', async () => {
    const server = fakeLanServer();
    server.answers.set('lan_display_open_pairing', () => ({ code: '004211', expiresAtMs: 1_000_000 + 300_000 }));
    server.answers.set('lan_display_status', () => running({ pairing: { expiresAtMs: 1_300_000 } }));
    openPanel(server);
    await settle();
    expect(screen.getByTestId('lan-pairing-address').textContent).toBe('http://192.168.1.20:47815');
    expect(screen.getByTestId('lan-pairing-qr').querySelector('svg')).toBeTruthy();
    expect(screen.getByTestId('lan-pairing-code').textContent).toBe('004211');
    expect(screen.getByTestId('lan-pairing-countdown').textContent).toBe('Valable encore 5:00');
    const polls = server.named('lan_display_status').length;
    await act(async () => void (await vi.advanceTimersByTimeAsync(1_500)));
    expect(screen.getByTestId('lan-pairing-countdown').textContent).toBe('Valable encore 4:59');
    expect(server.named('lan_display_status').length).toBe(polls + 1);
    expect(server.named('lan_display_open_pairing')).toHaveLength(1);
  });

  it('drops the code once the server shows it no longer pending, and offers a new one', async () => {
    const server = fakeLanServer();
    server.answers.set('lan_display_status', () => running({ pairing: { expiresAtMs: 1_300_000 } }));
    openPanel(server);
    await settle();
    expect(screen.getByTestId('lan-pairing-code')).toBeTruthy();
    server.answers.set('lan_display_status', () => running());
    await act(async () => void (await vi.advanceTimersByTimeAsync(1_000)));
    expect(screen.queryByTestId('lan-pairing-code')).toBeNull();
    fireEvent.click(screen.getByTestId('lan-pairing-new-code'));
    await settle();
    expect(server.named('lan_display_open_pairing')).toHaveLength(2);
  });

  it('closing while the code is being asked for closes it as soon as it comes', async () => {
    const server = fakeLanServer();
    let answer: (value: unknown) => void = () => {};
    server.answers.set('lan_display_open_pairing', () => new Promise((resolve) => (answer = resolve)));
    const { view } = openPanel(server);
    await settle();
    view.unmount();
    expect(server.named('lan_display_close_pairing')).toHaveLength(0);
    answer({ code: '123456', expiresAtMs: 1_300_000 });
    await settle();
    expect(server.named('lan_display_close_pairing')).toHaveLength(1);
  });

  it('closing the panel closes the code it opened', async () => {
    const server = fakeLanServer();
    const { view } = openPanel(server);
    await settle();
    view.unmount();
    await settle();
    expect(server.named('lan_display_close_pairing')).toHaveLength(1);
  });

  it('during a lockout says so and offers a new code', async () => {
    const server = fakeLanServer();
    server.answers.set('lan_display_open_pairing', () => Promise.reject(new Error('LAN_PAIRING_COOLDOWN')));
    openPanel(server);
    await settle();
    expect(screen.getByTestId('lan-pairing-refusal').textContent).toBe('Trop de codes incorrects ont été tapés. Réessayez dans une minute.');
    expect(screen.getByTestId('lan-pairing-new-code')).toBeTruthy();
  });

  it('without a network address shows neither address, link nor code', async () => {
    const server = fakeLanServer();
    server.answers.set('lan_display_status', () => running({ ip: null, ipIsPrivate: false }));
    openPanel(server);
    await settle();
    expect(screen.getByTestId('lan-pairing-no-address')).toBeTruthy();
    for (const id of ['lan-pairing-address', 'lan-pairing-qr', 'lan-pairing-code']) expect(screen.queryByTestId(id)).toBeNull();
  });
});

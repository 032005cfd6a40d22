import { describe, expect, it } from 'vitest';
import { countdownOf, devicesMessages, displayAddressOf, pairingLinkOf, type DevicesInput } from './lan-devices.logic.ts';
import { DEFAULT_LAN_STATUS } from './lan-state.ts';
import { running } from './lan-testing.ts';

const input = (over: Partial<DevicesInput>): DevicesInput => ({ tablets: true, switchedOnThisVisit: false, status: running(), startFailure: 'none', addressChanged: false, ...over });
const kinds = (over: Partial<DevicesInput>) => devicesMessages(input(over)).map((message) => message.kind);

describe('other devices section messages', () => {
  it.each([
    ['the option off', { tablets: false }, []],
    ['just switched on, nothing running yet', { switchedOnThisVisit: true, status: DEFAULT_LAN_STATUS }, ['firewall_hint', 'starting']],
    ['running after a port change', { addressChanged: true }, ['address_changed', 'running']],
    ['a failed start, even with the address flag', { startFailure: 'bind', addressChanged: true, status: DEFAULT_LAN_STATUS }, ['start_failed']],
    ['running without an address', { status: running({ ip: null, ipIsPrivate: false }) }, ['no_address', 'running']],
    ['running on a public address', { status: running({ ip: '203.0.113.9', ipIsPrivate: false }) }, ['not_private', 'running']],
    ['switched on with a display connected', { switchedOnThisVisit: true, status: running({ clients: [{ id: 'tab', sinceMs: 1 }] }) }, ['running']],
  ])('%s: %j', (_name, over, expected) => {
    expect(kinds(over as Partial<DevicesInput>)).toEqual(expected);
  });

  it('counts the displays and offers pairing only with an address', () => {
    expect(devicesMessages(input({ status: running({ clients: [{ id: 'a', sinceMs: 1 }, { id: 'b', sinceMs: 2 }] }) })).at(-1)).toEqual({ kind: 'running', count: 2, canPair: true });
    expect(devicesMessages(input({ status: running({ ip: null }) })).at(-1)).toEqual({ kind: 'running', count: 0, canPair: false });
  });
});

describe('pairing panel figures', () => {
  it.each([
    [300_000, '5:00'],
    [299_001, '5:00'],
    [299_000, '4:59'],
    [61_000, '1:01'],
    [1, '0:01'],
    [0, '0:00'],
    [-5_000, '0:00'],
  ])('%i ms left reads %s', (left, text) => {
    expect(countdownOf(1_000_000 + left, 1_000_000)).toBe(text);
  });

  it('gives the address and link only while running with both address and port known', () => {
    expect(displayAddressOf(running({ ip: '192.168.1.20', port: 47815 }))).toBe('http://192.168.1.20:47815');
    expect(pairingLinkOf('http://192.168.1.20:47815', 'key')).toBe('http://192.168.1.20:47815/ecran#k=key');
    expect(displayAddressOf(running({ ip: 'fe80::1', port: 47815 }))).toBe('http://[fe80::1]:47815');
    expect(displayAddressOf(running({ ip: null }))).toBeNull();
    expect(displayAddressOf({ ...DEFAULT_LAN_STATUS, ip: '192.168.1.20', port: 47815 })).toBeNull();
  });
});

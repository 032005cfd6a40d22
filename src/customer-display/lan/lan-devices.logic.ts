/** What the "other devices" section and the pairing panel show, from the server's status. */
import type { LanDisplayStatus, LanStartFailure } from './lan-state.ts';

export type DevicesMessage =
  | { kind: 'firewall_hint' }
  | { kind: 'address_changed' }
  | { kind: 'start_failed'; reason: 'bind' | 'other' }
  | { kind: 'starting' }
  | { kind: 'no_address' }
  | { kind: 'not_private' }
  | { kind: 'running'; count: number; canPair: boolean };

export interface DevicesInput {
  tablets: boolean;
  switchedOnThisVisit: boolean;
  status: LanDisplayStatus;
  startFailure: LanStartFailure;
  addressChanged: boolean;
}

/** The section's messages in the order it shows them; nothing while the option is off. */
export function devicesMessages({ tablets, switchedOnThisVisit, status, startFailure, addressChanged }: DevicesInput): DevicesMessage[] {
  if (!tablets) return [];
  const messages: DevicesMessage[] = [];
  if (switchedOnThisVisit && status.clients.length === 0) messages.push({ kind: 'firewall_hint' });
  if (status.running && startFailure === 'none' && addressChanged) messages.push({ kind: 'address_changed' });
  if (startFailure !== 'none') messages.push({ kind: 'start_failed', reason: startFailure });
  else if (!status.running) messages.push({ kind: 'starting' });
  if (status.running) {
    if (status.ip === null) messages.push({ kind: 'no_address' });
    else if (!status.ipIsPrivate) messages.push({ kind: 'not_private' });
    messages.push({ kind: 'running', count: status.clients.length, canPair: status.ip !== null });
  }
  return messages;
}

/** The status lines of the pairing panel. */
export function pairingStatusLines(status: LanDisplayStatus): ('starting' | 'no_address' | 'not_private')[] {
  if (!status.running) return ['starting'];
  if (status.ip === null) return ['no_address'];
  return status.ipIsPrivate ? [] : ['not_private'];
}

/** The address a device opens, when the server runs and its address and port are known. */
export function displayAddressOf(status: LanDisplayStatus): string | null {
  if (!status.running || status.ip === null || status.port === null) return null;
  const host = status.ip.includes(':') ? `[${status.ip}]` : status.ip;
  return `http://${host}:${status.port}`;
}

/** The pairing link: the address with the display key in the fragment, which never reaches the network. */
export const pairingLinkOf = (address: string, secret: string) => `${address}/ecran#k=${secret}`;

/** "m:ss" of what is left until the expiry, rounded up to the second, never below zero. */
export function countdownOf(expiresAtMs: number, nowMs: number): string {
  const seconds = Math.max(0, Math.ceil((expiresAtMs - nowMs) / 1000));
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
}

import { describe, expect, it } from 'vitest';
import type { EmailSendState } from '../../email/document-email-sender.ts';
import { combinedEmailState, consentDue, receiptDisplayState, type DeliveryFacts } from './delivery-state.ts';

const idle: EmailSendState = { kind: 'idle' };
const sending: EmailSendState = { kind: 'sending' };
const queued: EmailSendState = { kind: 'queued', retrying: false };
const retrying: EmailSendState = { kind: 'queued', retrying: true };
const sent: EmailSendState = { kind: 'sent', recipient: 'ana@exemple.fr', duplicate: false };
const failed: EmailSendState = { kind: 'error', message: 'Adresse e-mail invalide.' };

describe('the e-mail state of a sale and its refund together', () => {
  it.each([
    ['an error wins over anything', [sending, failed], failed],
    ['the first error of two is shown', [{ kind: 'error', message: 'a' }, { kind: 'error', message: 'b' }], { kind: 'error', message: 'a' }],
    ['one still sending keeps both sending', [sent, sending], sending],
    ['sending wins over queued', [queued, sending], sending],
    ['queued while the other is sent', [sent, queued], queued],
    ['a retrying send shows retrying', [queued, retrying], retrying],
    ['sent only once both are', [sent, sent], sent],
    ['one sent and one never sent is not sent', [sent, idle], idle],
    ['a single document is its own state', [queued], queued],
    ['nothing to send is idle', [], idle],
  ] as [string, EmailSendState[], EmailSendState][])('%s', (_, states, expected) => {
    expect(combinedEmailState(states)).toEqual(expected);
  });
});

describe('consent to offers', () => {
  const typed = { address: 'Ana@Exemple.fr', offersAccepted: true };
  it.each([
    ['sent to the typed address in another case', typed, 'ana@exemple.fr', sent, true],
    ['queued to the typed address', typed, 'ana@exemple.fr', queued, true],
    ['still sending', typed, 'ana@exemple.fr', sending, false],
    ['refused', typed, 'ana@exemple.fr', failed, false],
    ['sent to another address', typed, 'ana.b@exemple.fr', sent, false],
    ['offers not accepted', { ...typed, offersAccepted: false }, 'ana@exemple.fr', sent, false],
    ['nothing typed on the display', null, 'ana@exemple.fr', sent, false],
  ] as const)('%s', (_, typedAddress, sentTo, state, due) => {
    expect(consentDue(typedAddress, sentTo, state)).toBe(due);
  });
});

describe('what the customer display is told', () => {
  const facts: DeliveryFacts = { mode: 'none', pickedByHand: false, qrUrl: null, email: idle, address: null, typed: null };
  it.each([
    ['the shop default none is no choice', facts, { mode: null, qrUrl: null, email: null }],
    ['none picked by hand is a choice', { ...facts, pickedByHand: true }, { mode: 'none', qrUrl: null, email: null }],
    ['a QR code carries its link', { ...facts, mode: 'qr', qrUrl: 'https://r/1' }, { mode: 'qr', qrUrl: 'https://r/1', email: null }],
    ['an e-mail the customer did not ask for is the cashier’s business', { ...facts, mode: 'email', email: sent, address: 'ana@exemple.fr' }, { mode: 'email', qrUrl: null, email: null }],
    [
      'the address the customer typed waits for the cashier',
      { ...facts, mode: 'email', address: 'ana@exemple.fr', typed: { address: 'Ana@exemple.fr', offersAccepted: false } },
      { mode: 'email', qrUrl: null, email: { address: 'Ana@exemple.fr', state: 'awaiting-cashier' } },
    ],
    [
      'its send under way reads sending',
      { ...facts, mode: 'email', email: queued, address: 'ana@exemple.fr', typed: { address: 'ANA@exemple.fr', offersAccepted: false } },
      { mode: 'email', qrUrl: null, email: { address: 'ANA@exemple.fr', state: 'sending' } },
    ],
    [
      'a receipt the cashier sent elsewhere leaves the customer’s address waiting',
      { ...facts, mode: 'email', email: sent, address: 'autre@exemple.fr', typed: { address: 'ana@exemple.fr', offersAccepted: true } },
      { mode: 'email', qrUrl: null, email: { address: 'ana@exemple.fr', state: 'awaiting-cashier' } },
    ],
    [
      'a refusal reads failed',
      { ...facts, mode: 'email', email: failed, address: 'ana@exemple.fr', typed: { address: 'ana@exemple.fr', offersAccepted: false } },
      { mode: 'email', qrUrl: null, email: { address: 'ana@exemple.fr', state: 'failed' } },
    ],
    ['a QR code picked after typing tells nothing of the e-mail', { ...facts, mode: 'qr', typed: { address: 'ana@exemple.fr', offersAccepted: false } }, { mode: 'qr', qrUrl: null, email: null }],
  ] as [string, DeliveryFacts, unknown][])('%s', (_, given, expected) => {
    expect(receiptDisplayState(given)).toEqual(expected);
  });
});

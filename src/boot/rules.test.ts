import { describe, expect, it } from 'vitest';
import { tillCalmState, type TicketActivity, type TillBlockers } from './calm-state';
import { chooseScreen, SIGNED_OUT, type ScreenChoice, type ScreenInputs } from './screen-rules';
import { androidViewport } from './viewport';

const signedInReady: ScreenInputs = { ...SIGNED_OUT, signedIn: true, profileReady: true, registerStatus: 'ready', everReadyWithToken: true };

describe('screen rules', () => {
  it.each<[string, Partial<ScreenInputs>, ScreenChoice]>([
    ['hand-over after a lock in this run', { handoverToken: true, lockedInThisRun: true }, { screen: 'frame', lock: true, reauthDialog: false }],
    ['hand-over from an earlier run', { handoverToken: true }, { screen: 'operator-keypad', credential: 'handover' }],
    ['resident restore running', { residentRestoreRunning: true, registerTokenStored: true }, { screen: 'loading' }],
    ['register token, no session', { registerTokenStored: true }, { screen: 'operator-keypad', credential: 'register' }],
    ['register token, just signed out', { registerTokenStored: true, justSignedOut: true }, { screen: 'sign-in', offerKeypad: true }],
    ['establishment choice pending', { establishmentChoicePending: true }, { screen: 'establishment-picker' }],
    ['nobody signed in', {}, { screen: 'sign-in', offerKeypad: false }],
  ])('signed out: %s', (_case, inputs, expected) => {
    expect(chooseScreen({ ...SIGNED_OUT, ...inputs })).toEqual(expected);
  });

  it.each<[string, Partial<ScreenInputs>, ScreenChoice]>([
    ['expired before ever ready', { sessionEndReason: 'expired', everReadyWithToken: false }, { screen: 'reauth' }],
    ['expired before ever ready, restore running', { sessionEndReason: 'expired', everReadyWithToken: false, residentRestoreRunning: true }, { screen: 'loading' }],
    ['profile not ready', { profileReady: false }, { screen: 'loading' }],
    ['register status loading', { registerStatus: 'loading' }, { screen: 'loading' }],
    ['no register', { registerStatus: 'none' }, { screen: 'register-adoption' }],
    ['ready', {}, { screen: 'frame', lock: false, reauthDialog: false }],
    ['expired while the frame is shown', { sessionEndReason: 'expired' }, { screen: 'frame', lock: false, reauthDialog: true }],
    ['expired in the frame, restore running', { sessionEndReason: 'expired', residentRestoreRunning: true }, { screen: 'frame', lock: false, reauthDialog: false }],
    ['establishment choice wins over the frame', { establishmentChoicePending: true }, { screen: 'establishment-picker' }],
  ])('signed in: %s', (_case, inputs, expected) => {
    expect(chooseScreen({ ...signedInReady, ...inputs })).toEqual(expected);
  });
});

const calmTicket: TicketActivity = {
  lines: 0,
  cardCapture: false,
  context: false,
  paymentPanelOpen: false,
  paymentLines: 0,
  customer: false,
  discountOrPromo: false,
  note: false,
  unitMarking: false,
};
const noBlockers: TillBlockers = {
  openSessionDialog: false,
  closeSessionDialog: false,
  endOfDayChecklist: false,
  sessionEnded: false,
  updateRequired: false,
  tillBusy: false,
  rentalScreen: false,
};

describe('till calm state', () => {
  it.each<[string, Partial<TicketActivity>, Partial<TillBlockers>, boolean, ReturnType<typeof tillCalmState>]>([
    ['empty ticket', {}, {}, false, { ticketCalm: true, blocked: false, paymentInFlight: false, quiet: true, tourRefusal: null }],
    ['a line', { lines: 1 }, {}, false, { ticketCalm: false, blocked: false, paymentInFlight: false, quiet: false, tourRefusal: null }],
    ['a customer only', { customer: true }, {}, false, { ticketCalm: false, blocked: false, paymentInFlight: false, quiet: false, tourRefusal: null }],
    ['payment panel open', { paymentPanelOpen: true }, {}, false, { ticketCalm: false, blocked: false, paymentInFlight: true, quiet: false, tourRefusal: 'payment' }],
    ['a payment line', { paymentLines: 1 }, {}, false, { ticketCalm: false, blocked: false, paymentInFlight: true, quiet: false, tourRefusal: 'payment' }],
    ['card capture', { cardCapture: true }, {}, false, { ticketCalm: false, blocked: false, paymentInFlight: true, quiet: false, tourRefusal: 'payment' }],
    ['end-of-day checklist open', {}, { endOfDayChecklist: true }, false, { ticketCalm: true, blocked: true, paymentInFlight: false, quiet: false, tourRefusal: null }],
    ['update required', {}, { updateRequired: true }, false, { ticketCalm: true, blocked: true, paymentInFlight: false, quiet: false, tourRefusal: null }],
    ['an overlay open', {}, {}, true, { ticketCalm: true, blocked: false, paymentInFlight: false, quiet: false, tourRefusal: null }],
  ])('%s', (_case, ticket, blockers, overlayOpen, expected) => {
    expect(tillCalmState({ ...calmTicket, ...ticket }, { ...noBlockers, ...blockers }, true, overlayOpen)).toEqual(expected);
  });

  it('is never quiet when signed out', () => {
    expect(tillCalmState(calmTicket, noBlockers, false, false).quiet).toBe(false);
  });
});

describe('Android viewport', () => {
  it('lays a small screen out 1280 wide, scaled, keeping other directives', () => {
    expect(androidViewport('width=device-width, initial-scale=1.0, viewport-fit=cover', 1024)).toBe(
      'width=1280, initial-scale=0.8000, minimum-scale=0.8000, maximum-scale=0.8000, viewport-fit=cover',
    );
  });

  it('leaves a screen of 1280 or more alone', () => {
    expect(androidViewport('width=device-width', 1280)).toBeNull();
  });
});

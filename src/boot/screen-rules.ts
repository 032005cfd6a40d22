/** What the App knows when it chooses the top-level screen. */
export interface ScreenInputs {
  /** A PIN hand-over token is held. */
  handoverToken: boolean;
  /** The operator lock happened during this page load. */
  lockedInThisRun: boolean;
  signedIn: boolean;
  residentRestoreRunning: boolean;
  registerTokenStored: boolean;
  justSignedOut: boolean;
  establishmentChoicePending: boolean;
  sessionEndReason: 'expired' | 'signed-out' | 'revoked' | null;
  /** The till has been ready at least once with the current token. */
  everReadyWithToken: boolean;
  profileReady: boolean;
  registerStatus: 'loading' | 'none' | 'ready';
}

export type ScreenChoice =
  | { screen: 'frame'; lock: boolean; reauthDialog: boolean }
  | { screen: 'operator-keypad'; credential: 'handover' | 'register' }
  | { screen: 'loading' }
  | { screen: 'establishment-picker' }
  | { screen: 'sign-in'; offerKeypad: boolean }
  | { screen: 'reauth' }
  | { screen: 'register-adoption' };

export type ScreenName = ScreenChoice['screen'];

/** The first rule that applies wins. */
export function chooseScreen(inputs: ScreenInputs): ScreenChoice {
  const expired = inputs.sessionEndReason === 'expired';
  if (inputs.handoverToken) {
    return inputs.lockedInThisRun ? { screen: 'frame', lock: true, reauthDialog: false } : { screen: 'operator-keypad', credential: 'handover' };
  }
  if (!inputs.signedIn && inputs.residentRestoreRunning) return { screen: 'loading' };
  if (!inputs.signedIn && inputs.registerTokenStored && !inputs.justSignedOut) return { screen: 'operator-keypad', credential: 'register' };
  if (inputs.establishmentChoicePending) return { screen: 'establishment-picker' };
  if (!inputs.signedIn) return { screen: 'sign-in', offerKeypad: inputs.registerTokenStored };
  if (expired && !inputs.everReadyWithToken) return inputs.residentRestoreRunning ? { screen: 'loading' } : { screen: 'reauth' };
  if (!inputs.profileReady || inputs.registerStatus === 'loading') return { screen: 'loading' };
  if (inputs.registerStatus === 'none') return { screen: 'register-adoption' };
  return { screen: 'frame', lock: false, reauthDialog: expired && !inputs.residentRestoreRunning };
}

/** What the App sees before the session store has anything to say: nobody signed in. */
export const SIGNED_OUT: ScreenInputs = {
  handoverToken: false,
  lockedInThisRun: false,
  signedIn: false,
  residentRestoreRunning: false,
  registerTokenStored: false,
  justSignedOut: false,
  establishmentChoicePending: false,
  sessionEndReason: null,
  everReadyWithToken: false,
  profileReady: false,
  registerStatus: 'loading',
};

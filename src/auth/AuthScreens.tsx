import { useState } from 'react';
import { LoadingView } from '../boot/LoadingView';
import { onDemand } from '../boot/on-demand.ts';
import { onDemandComponent } from '../boot/OnDemand';
import type { ScreenChoice } from '../boot/screen-rules';
import { SignInScreen, type AuthView } from './SignInScreen';

// The rarer ways in are fetched when opened: the sign-in form draws without them.
const InvitationFlow = onDemandComponent(
  onDemand('the invitation', () => import('./InvitationFlow').then((module) => module.InvitationFlow)),
  <LoadingView />,
);
const PasswordResetFlow = onDemandComponent(
  onDemand('the password reset', () => import('./PasswordResetFlow').then((module) => module.PasswordResetFlow)),
  <LoadingView />,
);

/** The sign-in screens: e-mail sign-in, and the ways to an account without a password at hand. */
export function AuthScreens({ choice }: { choice: ScreenChoice }) {
  const [view, setView] = useState<AuthView>('sign-in');
  const back = () => setView('sign-in');
  if (view === 'invitation') return <InvitationFlow onBack={back} />;
  if (view === 'reset') return <PasswordResetFlow onBack={back} />;
  return <SignInScreen offerKeypad={choice.screen === 'sign-in' && choice.offerKeypad} onOpen={setView} />;
}

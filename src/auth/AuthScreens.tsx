import { useState } from 'react';
import type { ScreenChoice } from '../boot/screen-rules';
import { InvitationFlow } from './InvitationFlow';
import { PasswordResetFlow } from './PasswordResetFlow';
import { SignInScreen, type AuthView } from './SignInScreen';

/** The sign-in screens: e-mail sign-in, and the ways to an account without a password at hand. */
export function AuthScreens({ choice }: { choice: ScreenChoice }) {
  const [view, setView] = useState<AuthView>('sign-in');
  const back = () => setView('sign-in');
  if (view === 'invitation') return <InvitationFlow onBack={back} />;
  if (view === 'reset') return <PasswordResetFlow onBack={back} />;
  return <SignInScreen offerKeypad={choice.screen === 'sign-in' && choice.offerKeypad} onOpen={setView} />;
}

import type { ScreenChoice } from '../boot/screen-rules';
import { SignInScreen } from './SignInScreen';

/** The sign-in screens: e-mail sign-in, and the ways to an account without a password at hand. */
export function AuthScreens({ choice }: { choice: ScreenChoice }) {
  return <SignInScreen offerKeypad={choice.screen === 'sign-in' && choice.offerKeypad} />;
}

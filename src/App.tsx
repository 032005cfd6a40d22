import type { ComponentType } from 'react';
import './App.css';
import { LoadingView } from './boot/LoadingView';
import { chooseScreen, SIGNED_OUT, type ScreenChoice, type ScreenName } from './boot/screen-rules';
import { ConnectivityIndicator } from './shell/ConnectivityIndicator.tsx';

/** The screens that exist so far, by the name the rules choose; each later screen adds its line. */
const SCREENS: Partial<Record<ScreenName, ComponentType<{ choice: ScreenChoice }>>> = {
  loading: LoadingView,
};

/** The till's root: the first screen rule that applies decides what shows. */
export function App() {
  // The session store, the register status and the shop profile feed these inputs once they exist.
  const choice = chooseScreen(SIGNED_OUT);
  const Screen = SCREENS[choice.screen];
  return (
    <>
      {Screen ? <Screen choice={choice} /> : <EmptyFrame />}
      {/* Until the application frame and its top bar exist, the indicator stands on its own. */}
      <ConnectivityIndicator />
    </>
  );
}

/** The calm page shown where the chosen screen is not part of this build. */
function EmptyFrame() {
  return (
    <main className="tv-app-empty" data-screen="none">
      <span className="tv-app-empty__mark">Tarvo</span>
    </main>
  );
}

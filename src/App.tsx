import { ConnectivityIndicator } from './shell/ConnectivityIndicator.tsx';

/** The till's root component; the shell replaces this placeholder frame. */
export function App() {
  return (
    <main className="app-placeholder">
      <header>
        <ConnectivityIndicator />
      </header>
      <h1>Tarvo</h1>
      <p>Application de caisse NF525</p>
    </main>
  );
}

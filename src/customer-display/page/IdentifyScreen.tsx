import { useEffect } from 'react';

export const IDENTIFY_MS = 4000;

/** A monitor's number in very large figures while the cashier picks monitors; closes after 4 s. */
export function IdentifyScreen({ number, label, close }: { number: string; label: string; close(): void }) {
  useEffect(() => {
    const timer = setTimeout(close, IDENTIFY_MS);
    return () => clearTimeout(timer);
  }, [close]);
  return (
    <main className="cd-identify" data-screen="identify">
      <div className="cd-identify__number">{number}</div>
      {label && <div className="cd-identify__label">{label}</div>}
    </main>
  );
}

import { useEffect, useRef } from 'react';
import { tillReturnStarter } from '../../journal/refund/till-return-hook.ts';
import { useStartReturn } from './use-start-return.ts';

/** Offers the till's return to the other screens (the sale drawer's "Retour / échange") while the frame is up. */
export default function TillReturnStarterHost() {
  const start = useStartReturn();
  // One starter for the frame's life, reading the latest session and navigation.
  const latest = useRef(start);
  latest.current = start;
  useEffect(() => {
    tillReturnStarter.set((saleId) => latest.current(saleId));
    return () => tillReturnStarter.set(null);
  }, []);
  return null;
}

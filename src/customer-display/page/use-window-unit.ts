import { useEffect, useState } from 'react';
import { unitOf } from './scaling';

/** The design unit of the current window, recomputed on every resize. */
export function useWindowUnit(zoom: number): number {
  const measure = () => unitOf(window.innerWidth, window.innerHeight, zoom);
  const [unit, setUnit] = useState(measure);
  useEffect(() => {
    const resize = () => setUnit(unitOf(window.innerWidth, window.innerHeight, zoom));
    resize();
    window.addEventListener('resize', resize);
    return () => window.removeEventListener('resize', resize);
  }, [zoom]);
  return unit;
}

import { readStored, removeStored, writeStored } from './web-storage.ts';

const DENSITY_KEY = 'tarvo.ui.density';
export type Density = 'standard' | 'touch';
export type DensityPreference = Density | 'auto';

const listeners = new Set<(density: Density) => void>();

export function densityPreference(): DensityPreference {
  const stored = readStored('local', DENSITY_KEY);
  return stored === 'standard' || stored === 'touch' ? stored : 'auto';
}

/** What automatic picks: touch on a coarse pointer (a touch screen), standard otherwise. */
export function automaticDensity(): Density {
  return typeof window.matchMedia === 'function' && window.matchMedia('(pointer: coarse)').matches ? 'touch' : 'standard';
}

export function effectiveDensity(): Density {
  const preference = densityPreference();
  return preference === 'auto' ? automaticDensity() : preference;
}

function applyToRoot(): void {
  const density = effectiveDensity();
  document.documentElement.dataset.density = density;
  for (const listener of [...listeners]) listener(density);
}

/** Automatic removes the key; answers false when the choice could not be saved. */
export function setDensityPreference(preference: DensityPreference): boolean {
  let saved = true;
  if (preference === 'auto') removeStored('local', DENSITY_KEY);
  else saved = writeStored('local', DENSITY_KEY, preference);
  applyToRoot();
  return saved;
}

export function subscribeDensity(listener: (density: Density) => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** Boot: the density on the root element, followed when another window changes it. */
export function initDensity(): void {
  applyToRoot();
  window.addEventListener('storage', (event) => {
    if (event.key === null || event.key === DENSITY_KEY) applyToRoot();
  });
}

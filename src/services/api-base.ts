/**
 * The remote service's base address, a build setting. Development builds without one talk to a
 * stand-in on this machine; a production build without one is refused by the build itself.
 */
export const DEVELOPMENT_API_BASE = 'http://localhost:3333';

export const apiBase: string = (import.meta.env.VITE_TARVO_API_BASE || DEVELOPMENT_API_BASE).replace(/\/+$/, '');

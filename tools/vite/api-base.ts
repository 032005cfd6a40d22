import type { Plugin } from 'vite';

/**
 * Refuses a production build that names no remote-service address, rather than shipping a till
 * that silently talks plain HTTP to the local machine.
 */
export function requireApiBase(): Plugin {
  return {
    name: 'tarvo-require-api-base',
    apply: 'build',
    configResolved(config) {
      if (config.mode === 'production' && !config.env.VITE_TARVO_API_BASE) {
        throw new Error('VITE_TARVO_API_BASE is not set: a production build needs the remote service address (make build TARVO_API_BASE=… sets it)');
      }
    },
  };
}

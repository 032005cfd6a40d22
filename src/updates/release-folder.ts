import { apiBase } from '../services/api-base';

/**
 * The release server's folder: the update manifest the host's updater reads, the archives and
 * the history of published versions. A build setting; without one, the folder beside the
 * service (the stand-in serves it in development).
 */
export const releaseFolder: string = (import.meta.env.VITE_TARVO_RELEASE_FOLDER || `${apiBase}/caisse`).replace(/\/+$/, '');

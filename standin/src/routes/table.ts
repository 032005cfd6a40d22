import type { Route } from '../http/routes.ts';
import { identityRoutes } from './identity.ts';
import { realtimeRoutes } from './realtime.ts';
import { systemRoutes } from './system.ts';

/** Every route the stand-in answers, in one table. */
export const routeTable: readonly Route[] = [...systemRoutes, ...identityRoutes, ...realtimeRoutes];

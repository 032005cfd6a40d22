import type { Route } from '../http/routes.ts';
import { cashRoutes } from '../cash/routes.ts';
import { authRoutes } from './auth.ts';
import { identityRoutes } from './identity.ts';
import { oneTimeCodeRoutes } from './one-time-codes.ts';
import { operatorRoutes } from './operators.ts';
import { realtimeRoutes } from './realtime.ts';
import { systemRoutes } from './system.ts';
import { terminalRoutes } from './terminals.ts';
import { trainingRoutes } from './training.ts';

/** Every route the stand-in answers, in one table. */
export const routeTable: readonly Route[] = [...systemRoutes, ...authRoutes, ...oneTimeCodeRoutes, ...identityRoutes, ...terminalRoutes, ...operatorRoutes, ...trainingRoutes, ...realtimeRoutes, ...cashRoutes];

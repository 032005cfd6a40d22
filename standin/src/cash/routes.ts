import { chequeRoutes } from './cheques.ts';
import { sessionDocumentRoutes } from './documents.ts';
import { cashMovementRoutes } from './movements.ts';
import { cashSettingsRoutes } from './settings.ts';
import { sessionRoutes } from './sessions.ts';

export const cashRoutes = [...cashSettingsRoutes, ...sessionRoutes, ...sessionDocumentRoutes, ...cashMovementRoutes, ...chequeRoutes];

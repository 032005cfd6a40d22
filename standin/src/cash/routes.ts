import { sessionDocumentRoutes } from './documents.ts';
import { cashSettingsRoutes } from './settings.ts';
import { sessionRoutes } from './sessions.ts';

export const cashRoutes = [...cashSettingsRoutes, ...sessionRoutes, ...sessionDocumentRoutes];

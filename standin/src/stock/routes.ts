import { documentRoutes } from './document-routes.ts';
import { movementRoutes } from './movement-routes.ts';

/** The stock ledger's routes: manual movements, the journal, lots and justifying documents. */
export const stockRoutes = [...movementRoutes, ...documentRoutes];

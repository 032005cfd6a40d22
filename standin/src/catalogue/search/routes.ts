import { route } from '../../http/routes.ts';
import { shownTo } from '../products/store.ts';
import { searchCatalogue } from './search.ts';
import { readSearchRequest } from './search-query.ts';

export const catalogueSearchRoutes = [
  route({
    method: 'GET',
    path: '/products/search',
    access: 'session',
    permission: 'can_view_catalogue',
    handle: ({ services, session, query }) => {
      const page = searchCatalogue(services.db, session!.establishmentId, readSearchRequest(query));
      return { body: { ...page, rows: page.rows.map((row) => shownTo(session!, row)) } };
    },
  }),
];

import { isFiscalDocumentNumber, SEARCH_QUERY_MAX, SEARCH_QUERY_MIN } from '@tarvo/caisse-core';
import { ApiError } from '../http/errors.ts';
import { holdsPermission } from '../http/permissions.ts';
import { route } from '../http/routes.ts';
import { searchShop, type SearchPermission } from './global-search.ts';

export const globalSearchRoutes = [
  route({
    method: 'GET',
    path: '/search',
    access: 'session',
    handle({ services, session, query }) {
      const text = (query.get('q') ?? '').trim();
      if (text.length < SEARCH_QUERY_MIN || text.length > SEARCH_QUERY_MAX) {
        throw new ApiError(400, 'INVALID_QUERY', `${SEARCH_QUERY_MIN} to ${SEARCH_QUERY_MAX} characters`);
      }
      // The training twin holds no real document: a real number is not looked up there.
      if (session!.trainingSessionId && isFiscalDocumentNumber(text)) throw new ApiError(400, 'TRAINING_DOCUMENT_NUMBER');
      const may = (permission: SearchPermission) => (permission === 'owner' ? session!.role === 'owner' : holdsPermission(session!, permission));
      return { body: searchShop(services.db, session!.establishmentId, text, may) };
    },
  }),
];

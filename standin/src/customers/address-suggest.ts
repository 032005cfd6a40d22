import { LANGUAGE_CODES } from '@tarvo/caisse-core';
import { z } from 'zod';
import { ApiError } from '../http/errors.ts';
import { route } from '../http/routes.ts';

const query = z.object({
  q: z.string({ message: 'INVALID_QUERY' }).trim().min(1, 'INVALID_QUERY').max(200, 'INVALID_QUERY'),
  lang: z.enum(LANGUAGE_CODES, { message: 'INVALID_LOCALE' }).optional(),
});

// The stand-in asks no outside geocoder: address entry always hears that suggestions are unavailable.
export const addressSuggestRoutes = [
  route({
    method: 'GET',
    path: '/addresses/suggest',
    access: 'session',
    handle(context) {
      const parsed = query.safeParse(Object.fromEntries(context.query));
      if (!parsed.success) throw new ApiError(400, parsed.error.issues[0]?.message ?? 'INVALID_QUERY');
      return { body: { available: false, suggestions: [] } };
    },
  }),
];

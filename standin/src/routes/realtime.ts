import { ApiError } from '../http/errors.ts';
import { route } from '../http/routes.ts';

/** The change stream: a ticket bought with the session token opens one event stream. */
export const realtimeRoutes = [
  route({
    method: 'POST',
    path: '/realtime/ticket',
    access: 'session',
    whileShopInactive: true,
    handle: ({ services, session }) => ({ body: { ticket: services.hub.issueTicket(session!.establishmentId) } }),
  }),
  route({
    method: 'GET',
    path: '/realtime/stream',
    access: 'public',
    handle({ services, query }) {
      const establishmentId = services.hub.redeemTicket(query.get('ticket') ?? '');
      if (!establishmentId) throw new ApiError(401, 'REALTIME_TICKET_INVALID');
      return { stream: (response) => services.hub.open(establishmentId, response) };
    },
  }),
];

import { markNotificationsReadSchema, raiseNotificationSchema } from '@tarvo/caisse-core';
import { validate } from '../http/body.ts';
import { ApiError } from '../http/errors.ts';
import { route } from '../http/routes.ts';
import { listNotifications, markNotification, markNotificationsReadBefore, raiseNotification } from './notifications.ts';

const DEFAULT_LIMIT = 50;
const MAX_LIMIT = 200;

function limitOf(query: URLSearchParams): number {
  const text = query.get('limit');
  if (text === null) return DEFAULT_LIMIT;
  const limit = Number(text);
  if (!/^\d+$/.test(text) || limit < 1 || limit > MAX_LIMIT) throw new ApiError(400, 'INVALID_LIMIT', `1 to ${MAX_LIMIT}`);
  return limit;
}

/** The shop's notifications, their read marks, and (for tests only) a way to raise one. */
export const notificationRoutes = [
  route({
    method: 'GET',
    path: '/notifications',
    access: 'session',
    handle: ({ services, session, query }) => ({ body: listNotifications(services.db, session!.establishmentId, limitOf(query)) }),
  }),
  route({
    method: 'POST',
    path: '/notifications/read',
    access: 'session',
    whileShopInactive: true,
    body: markNotificationsReadSchema,
    handle: ({ services, session, body }) => ({
      body: { marked: markNotificationsReadBefore(services.db, session!.establishmentId, new Date(body.before), services.now()) },
    }),
  }),
  route({
    method: 'POST',
    path: '/notifications/:id/read',
    access: 'session',
    whileShopInactive: true,
    handle({ services, session, params }) {
      if (!markNotification(services.db, session!.establishmentId, params.id!, services.now())) throw new ApiError(404, 'NOTIFICATION_NOT_FOUND');
      return { status: 204 };
    },
  }),
  route({
    method: 'DELETE',
    path: '/notifications/:id/read',
    access: 'session',
    whileShopInactive: true,
    handle({ services, session, params }) {
      if (!markNotification(services.db, session!.establishmentId, params.id!, null)) throw new ApiError(404, 'NOTIFICATION_NOT_FOUND');
      return { status: 204 };
    },
  }),
  route({
    method: 'POST',
    path: '/testing/notifications',
    access: 'session',
    handle({ services, session, body, changed }) {
      if (!services.settings.testRoutes) throw new ApiError(404, 'NOT_FOUND');
      const item = raiseNotification(services.db, session!.establishmentId, validate(raiseNotificationSchema, body), services.now());
      changed('notification.created');
      return { status: 201, body: item };
    },
  }),
];

// The support messenger's settings. The real messenger is an outside service this machine cannot
// reach: by default the stand-in answers it is off, and `TARVO_STANDIN_MESSENGER=scripted` switches
// it on for the till's scripted messenger, with an identity token the stand-in signs itself.

import { createHmac } from 'node:crypto';
import type { MessengerConfig } from '@tarvo/caisse-core';
import { route, type Route, type Services } from '../http/routes.ts';
import { userById } from '../routes/accounts.ts';

const SCRIPTED_APP_ID = 'scripted';
const REGION = 'eu';

const base64url = (value: string | Buffer) => Buffer.from(value).toString('base64url');

/**
 * The messenger's identity check for a user: a token signed with a key of its own, drawn from the
 * signing key for this one use, so that it can never pass for a session token.
 */
function messengerIdentity(services: Services, userId: string): string {
  const key = createHmac('sha256', services.signingKey).update('support-messenger identity').digest();
  const head = `${base64url(JSON.stringify({ alg: 'HS256', typ: 'JWT' }))}.${base64url(JSON.stringify({ user_id: userId, iat: Math.floor(services.now().getTime() / 1000) }))}`;
  return `${head}.${createHmac('sha256', key).update(head).digest('base64url')}`;
}

const enabled = (services: Services) => services.settings.messenger === 'scripted';
const off: MessengerConfig = { enabled: false, app_id: '', region: REGION };

export const messengerRoutes: Route[] = [
  route({
    method: 'POST',
    path: '/support/messenger',
    access: 'session',
    whileShopInactive: true,
    handle({ services, session }) {
      if (!enabled(services)) return { body: off };
      const user = userById(services, session!.userId)!;
      const company = services.db
        .prepare('SELECT companies.name FROM establishments JOIN companies ON companies.id = establishments.company_id WHERE establishments.id = ?')
        .get(session!.establishmentId) as { name: string } | undefined;
      const config: MessengerConfig = {
        enabled: true,
        app_id: SCRIPTED_APP_ID,
        region: REGION,
        user_jwt: messengerIdentity(services, user.id),
        name: `${user.first_name} ${user.last_name}`.trim(),
        company: company?.name ?? '',
        caisse_role: session!.role,
        user_id: user.id,
      };
      return { body: config };
    },
  }),
  route({
    method: 'GET',
    path: '/support/messenger-public',
    access: 'public',
    handle: ({ services }) => ({ body: enabled(services) ? { enabled: true, app_id: SCRIPTED_APP_ID, region: REGION } : off }),
  }),
];

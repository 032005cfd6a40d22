import type { Services } from '../http/routes.ts';

export interface UserRow {
  id: string;
  email: string;
  first_name: string;
  last_name: string;
  password_hash: string | null;
  locale: string;
  status: string;
  avatar_hue: number | null;
}

export function userById(services: Services, id: string): UserRow | undefined {
  return services.db.prepare('SELECT * FROM users WHERE id = ?').get(id) as UserRow | undefined;
}

export function userByEmail(services: Services, email: string): UserRow | undefined {
  return services.db.prepare('SELECT * FROM users WHERE email = ?').get(email) as UserRow | undefined;
}

export function activeShopsOf(services: Services, userId: string): { id: string; name: string }[] {
  return services.db
    .prepare(
      `SELECT e.id, e.name FROM memberships m JOIN establishments e ON e.id = m.establishment_id
        WHERE m.user_id = ? AND m.status = 'active' AND e.training_twin_of IS NULL ORDER BY e.name`,
    )
    .all(userId) as { id: string; name: string }[];
}

export function isActiveMember(services: Services, userId: string, establishmentId: string): boolean {
  return Boolean(
    services.db
      .prepare("SELECT 1 FROM memberships WHERE user_id = ? AND establishment_id = ? AND status = 'active'")
      .get(userId, establishmentId),
  );
}

/** How an operator appears on the keypad tiles and beside a resident register. */
export function operatorOf(services: Services, userId: string, establishmentId: string) {
  return services.db
    .prepare(
      `SELECT u.id, u.first_name, NULLIF(u.last_name, '') AS last_name, m.role,
              (abs(unicode(u.id)) * 47) % 360 AS avatar_hue
         FROM users u JOIN memberships m ON m.user_id = u.id AND m.establishment_id = ?
        WHERE u.id = ?`,
    )
    .get(establishmentId, userId) as
    | { id: string; first_name: string; last_name: string | null; role: 'owner' | 'operator'; avatar_hue: number }
    | undefined;
}

export const fullName = (person: { first_name: string; last_name: string | null }) =>
  `${person.first_name} ${person.last_name ?? ''}`.trim();

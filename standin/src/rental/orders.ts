import { randomUUID } from 'node:crypto';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';

export interface RentalOrderRow {
  id: string;
  reference: string;
  customer_name: string;
  has_reservation: number;
}

/** A few rental orders a shop takes deposits for until the bookings themselves are modelled. */
const DEMO_ORDERS = [
  { reference: 'LOC-0001', customer: 'Marie Dupont', hasReservation: true },
  { reference: 'LOC-0002', customer: 'Lucas Bernard', hasReservation: true },
  { reference: 'LOC-0003', customer: 'Chloé Petit', hasReservation: false },
] as const;

export function seedRentalOrders(db: Db, establishmentId: string, at: string): string[] {
  const insert = db.prepare('INSERT INTO rental_orders (id, establishment_id, reference, customer_name, has_reservation, created_at) VALUES (?, ?, ?, ?, ?, ?)');
  return DEMO_ORDERS.map((order) => {
    const id = randomUUID();
    insert.run(id, establishmentId, order.reference, order.customer, order.hasReservation ? 1 : 0, at);
    return id;
  });
}

/** The order, when it is one of this shop's. */
export function rentalOrderOf(db: Db, establishmentId: string, id: string): RentalOrderRow {
  const row = db.prepare('SELECT id, reference, customer_name, has_reservation FROM rental_orders WHERE id = ? AND establishment_id = ?').get(id, establishmentId) as
    | RentalOrderRow
    | undefined;
  if (!row) throw new ApiError(404, 'ORDER_NOT_FOUND');
  return row;
}

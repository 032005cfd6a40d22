// The rental booking a sale settles: one of the shop's rental orders, named by the sale's body and
// kept with the sale, so that its record and its invoice eligibility can read it.

import type { Db } from '../db/database.ts';
import { rentalOrderOf, type RentalOrderRow } from './orders.ts';

/** The booking the sale settles, refused (`ORDER_NOT_FOUND`) when it is not one of the shop's orders. */
export function checkSaleBooking(db: Db, establishmentId: string, body: { reservation_order_id?: string | null }): RentalOrderRow | null {
  return body.reservation_order_id ? rentalOrderOf(db, establishmentId, body.reservation_order_id) : null;
}

export function recordSaleBooking(db: Db, saleId: string, booking: RentalOrderRow | null): void {
  if (booking) db.prepare('UPDATE sales SET settles_booking_id = ? WHERE id = ?').run(booking.id, saleId);
}

/** The booking the sale settles, as its record shows it, or null. */
export function settlesBookingOf(db: Db, saleId: string): { booking_id: string; reference: string } | null {
  const row = db.prepare('SELECT o.id, o.reference FROM sales s JOIN rental_orders o ON o.id = s.settles_booking_id WHERE s.id = ?').get(saleId) as
    | { id: string; reference: string }
    | undefined;
  return row ? { booking_id: row.id, reference: row.reference } : null;
}

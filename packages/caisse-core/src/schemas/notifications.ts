import { z } from 'zod';

/** The kinds of notification the service records for a shop. */
export const NOTIFICATION_KINDS = [
  'tarvo_order_received',
  'tarvo_order_failed',
  'email_delivery_failed',
  'fiscal_closure_automatic',
  'fiscal_closure_missed',
  'quote_expiring',
  'quote_expired',
  'operator_invitation_accepted',
  'register_locked_out',
  'accounting_export_ready',
  'archive_export_failed',
  'stock_low_digest',
  'stock_expiry_digest',
  'platform_push_refused',
  'platform_cash_refund_without_drawer',
  'attestation_to_sign',
  'exchange_not_completed',
  'invoice_export_ready',
  'quote_export_ready',
  'supply_export_ready',
  'fleet_bookings_unresolved',
  'fleet_repair_blocked_by_sister',
  'work_order_from_platform',
  'workshop_parts_arrived',
  'quote_answered_online',
  'appointment_request_received',
  'appointment_request_customer_action',
  'appointment_request_acknowledged',
  'staff_forgotten_punch_declared',
  'staff_absence_requested',
  'staff_absence_request_decided',
  'staff_forgotten_punch_decided',
  'workorder_overdue_digest',
  'card_refund_failed',
  'maintenance_due_digest',
] as const;
export type NotificationKind = (typeof NOTIFICATION_KINDS)[number];

export const NOTIFICATION_SEVERITIES = ['info', 'warning', 'critical'] as const;
export type NotificationSeverity = (typeof NOTIFICATION_SEVERITIES)[number];

/** Kind-specific values: plain texts, numbers, flags or nothing, at most 40 of them. */
const notificationParams = z
  .record(z.string().max(60), z.union([z.string().max(500), z.number(), z.boolean(), z.null()]))
  .refine((params) => Object.keys(params).length <= 40, 'INVALID_NOTIFICATION');

/** A notification to raise, as the service's own jobs do (and tests, through the test route). */
export const raiseNotificationSchema = z.object({
  kind: z.enum(NOTIFICATION_KINDS, { message: 'INVALID_NOTIFICATION' }),
  severity: z.enum(NOTIFICATION_SEVERITIES, { message: 'INVALID_NOTIFICATION' }).default('info'),
  params: notificationParams.default({}),
});
export type RaisedNotification = z.infer<typeof raiseNotificationSchema>;

/** Marks every notification created up to `before` as read. */
export const markNotificationsReadSchema = z.object({ before: z.iso.datetime({ offset: true, message: 'INVALID_BEFORE' }) });

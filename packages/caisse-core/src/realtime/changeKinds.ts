/** What the service's change stream tells each till of its shop. */
export const changeKinds = [
  'stock.changed', 'catalogue.changed', 'session.changed', 'quote.changed', 'work_order.changed',
  'maintenance.changed', 'payment_tenders.changed', 'establishment.changed', 'stored_value.changed',
  'register.taken_over', 'notification.created', 'vat_proof.changed', 'caution.changed',
  'appointment_request.changed', 'receipt_draft.changed', 'document_reading.changed',
] as const;

export type ChangeKind = (typeof changeKinds)[number];

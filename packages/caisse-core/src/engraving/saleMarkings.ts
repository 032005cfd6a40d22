import { z } from 'zod';

// The marking numbers a ticket gives its units as they are sold: one number per unit, each on a
// unit the ticket sells.

// The marking form: once cleaned, 8 to 17 letters or digits (10 is the usual length).
const MARKING_MIN_LENGTH = 8;
const MARKING_MAX_LENGTH = 17;

/** A marking number as the shop keeps it: upper case, letters and digits only. */
export const normalisedMarking = (raw: string) => raw.toUpperCase().replace(/[^A-Z0-9]/g, '');

export const unitMarkingSchema = z.object({
  tracked_item_id: z.string({ error: 'INVALID_UNIT_MARKINGS' }).min(1, 'INVALID_UNIT_MARKINGS').max(100, 'INVALID_UNIT_MARKINGS'),
  // Bounded before it is cleaned, so a huge text is refused without being rewritten.
  fnuci_number: z
    .string({ error: 'INVALID_FNUCI_NUMBER' })
    .max(100, 'INVALID_FNUCI_NUMBER')
    .transform(normalisedMarking)
    .refine((marking) => marking.length >= MARKING_MIN_LENGTH && marking.length <= MARKING_MAX_LENGTH, 'INVALID_FNUCI_NUMBER'),
});
export type UnitMarkingBody = z.infer<typeof unitMarkingSchema>;

const unitMarkingsField = z
  .array(unitMarkingSchema)
  .max(999)
  .refine((markings) => new Set(markings.map((marking) => marking.tracked_item_id)).size === markings.length, 'SALE_UNIT_DUPLICATE_IN_REQUEST')
  .refine((markings) => new Set(markings.map((marking) => marking.fnuci_number)).size === markings.length, 'TRACKED_ITEM_FNUCI_TAKEN');

export const unitMarkingFields = { unit_markings: unitMarkingsField.optional() };

interface MarkedTicket {
  lines: readonly { tracked_item_ids?: readonly string[] | undefined }[];
  unit_markings?: readonly UnitMarkingBody[] | undefined;
}

/** Each marking names a unit one of the ticket's lines sells. */
export function refineMarkedUnits(ticket: MarkedTicket, context: z.RefinementCtx) {
  const sold = new Set(ticket.lines.flatMap((line) => line.tracked_item_ids ?? []));
  ticket.unit_markings?.forEach((marking, position) => {
    if (!sold.has(marking.tracked_item_id)) context.addIssue({ code: 'custom', message: 'SALE_UNIT_MARKING_UNEXPECTED', path: ['unit_markings', position, 'tracked_item_id'] });
  });
}

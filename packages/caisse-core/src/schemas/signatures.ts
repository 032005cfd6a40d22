import { z } from 'zod';

/** The acts of the shop that end with the customer's signature as evidence. */
export const SIGNATURE_KINDS = [
  'work_order_intake',
  'quote_acceptance',
  'work_order_pickup',
  'bike_handover',
  'equipment_handover',
  'trade_in_attestation',
] as const;
export type SignatureKind = (typeof SIGNATURE_KINDS)[number];

/** Kinds with a blank paper form the service serves. */
export const PAPER_KINDS: ReadonlySet<SignatureKind> = new Set(['work_order_pickup', 'bike_handover', 'equipment_handover', 'trade_in_attestation']);

/** Whether a signed copy of this kind may be e-mailed to the customer. */
export const isEmailableKind = (kind: SignatureKind): boolean => kind !== 'trade_in_attestation';

export const SIGNATURE_OUTCOMES = ['signed', 'signed_on_paper', 'without_signature'] as const;
export type SignatureOutcome = (typeof SIGNATURE_OUTCOMES)[number];

export const SIGNATURE_METHODS = ['drawn', 'typed'] as const;
export type SignatureCaptureMethod = (typeof SIGNATURE_METHODS)[number];

export const SIGNATURE_CHANNELS = ['till_screen', 'customer_display', 'lan_display'] as const;
export type SignatureCaptureChannel = (typeof SIGNATURE_CHANNELS)[number];

/** The longest signer or guardian name, in characters. */
export const SIGNER_NAME_MAX = 200;
/** The largest signature image the service keeps as evidence. */
export const SIGNATURE_PNG_MAX_BYTES = 49_152;

const name = z
  .string({ error: 'SIGNATURE_SIGNER_INVALID' })
  .max(SIGNER_NAME_MAX, { error: 'SIGNATURE_SIGNER_INVALID' })
  .refine((text) => text.trim() !== '', { error: 'SIGNATURE_SIGNER_INVALID' });

const common = {
  id: z.uuid({ error: 'SIGNATURE_ID_INVALID' }),
  kind: z.enum(SIGNATURE_KINDS, { error: 'SIGNATURE_KIND_INVALID' }),
  subject_id: z.string({ error: 'SIGNATURE_SUBJECT_INVALID' }).min(1, { error: 'SIGNATURE_SUBJECT_INVALID' }).max(100, { error: 'SIGNATURE_SUBJECT_INVALID' }),
  snapshot_hash: z.string({ error: 'SIGNATURE_HASH_INVALID' }).regex(/^[0-9a-f]{64}$/, { error: 'SIGNATURE_HASH_INVALID' }),
  revision: z.number({ error: 'SIGNATURE_REVISION_INVALID' }).int({ error: 'SIGNATURE_REVISION_INVALID' }).nonnegative({ error: 'SIGNATURE_REVISION_INVALID' }).optional(),
  declined_line_ids: z
    .array(z.string({ error: 'SIGNATURE_DECLINED_LINES_INVALID' }).min(1, { error: 'SIGNATURE_DECLINED_LINES_INVALID' }).max(100), { error: 'SIGNATURE_DECLINED_LINES_INVALID' })
    .max(500, { error: 'SIGNATURE_DECLINED_LINES_INVALID' })
    .optional(),
};

/** POST `/signatures`: one evidence, its fields by outcome. */
export const signatureRecordBody = z.discriminatedUnion(
  'outcome',
  [
    z.strictObject({
      ...common,
      outcome: z.literal('signed'),
      method: z.enum(SIGNATURE_METHODS, { error: 'SIGNATURE_METHOD_INVALID' }),
      channel: z.enum(SIGNATURE_CHANNELS, { error: 'SIGNATURE_CHANNEL_INVALID' }),
      signer_name: name,
      guardian_name: name.optional(),
      // Base64 of at most the image budget: the decoded bytes are checked once more.
      png_base64: z.string({ error: 'SIGNATURE_IMAGE_INVALID' }).min(1, { error: 'SIGNATURE_IMAGE_INVALID' }).max(Math.ceil(SIGNATURE_PNG_MAX_BYTES / 3) * 4, { error: 'SIGNATURE_IMAGE_TOO_LARGE' }),
    }),
    z.strictObject({ ...common, outcome: z.literal('signed_on_paper'), signer_name: name, guardian_name: name.optional() }),
    z.strictObject({ ...common, outcome: z.literal('without_signature') }),
  ],
  { error: 'SIGNATURE_OUTCOME_INVALID' },
);
export type SignatureRecordBody = z.infer<typeof signatureRecordBody>;

/** PUT `/establishments/me/customer-signature`. */
export const customerSignatureSettingsBody = z.strictObject({
  customer_signature_enabled: z.boolean({ error: 'CUSTOMER_SIGNATURE_ENABLED_INVALID' }),
});

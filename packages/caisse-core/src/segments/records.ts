import { z } from 'zod';

export const SEGMENT_NAME_MAX = 80;

/** `POST` and `PUT …/customer-segments`: the definition is checked by `validateSegmentDefinition`. */
export const segmentInput = z.strictObject({
  name: z.string({ error: 'INVALID_SEGMENT_NAME' }).trim().min(1, { error: 'INVALID_SEGMENT_NAME' }).max(SEGMENT_NAME_MAX, { error: 'INVALID_SEGMENT_NAME' }),
  definition: z.unknown(),
});
export type SegmentInput = z.infer<typeof segmentInput>;

export const SEGMENT_CHANNELS = ['email', 'sms'] as const;
export type SegmentChannel = (typeof SEGMENT_CHANNELS)[number];

/** `POST …/preview`. */
export const segmentPreviewInput = z.strictObject({
  definition: z.unknown(),
  include_existing_customers: z.boolean({ error: 'INVALID_SEGMENT_PREVIEW' }).default(false),
});

/** `POST …/export`: a saved segment by id, or a draft's definition. */
export const segmentExportInput = z
  .strictObject({
    channel: z.enum(SEGMENT_CHANNELS, { error: 'INVALID_SEGMENT_EXPORT' }),
    include_existing_customers: z.boolean({ error: 'INVALID_SEGMENT_EXPORT' }).default(false),
    segment_id: z.string({ error: 'INVALID_SEGMENT_EXPORT' }).min(1).max(100).optional(),
    definition: z.unknown().optional(),
  })
  .refine((body) => (body.segment_id === undefined) !== (body.definition === undefined), { error: 'INVALID_SEGMENT_EXPORT' });

export type SegmentLeftOut<C extends SegmentChannel> = Record<`${C}_refused` | `${C}_never_asked` | `${C}_missing` | `${C}_existing`, number>;

/**
 * One channel of a preview. Never-asked customers are split: those who already bought
 * (`_existing`) count as reachable when the option includes them (`never_asked_included`), the
 * others (`_never_asked`) never do.
 */
export interface SegmentChannelReach<C extends SegmentChannel> {
  reachable: number;
  never_asked_included: number;
  left_out: SegmentLeftOut<C>;
}

export interface SegmentSampleCustomer {
  id: string;
  name: string;
  email: string | null;
  phone: string | null;
  reaches_email: boolean;
  reaches_sms: boolean;
}

export interface SegmentPreview {
  matching: number;
  email: SegmentChannelReach<'email'>;
  sms: SegmentChannelReach<'sms'>;
  sample: SegmentSampleCustomer[];
}

export interface SegmentRecord {
  id: string;
  name: string;
  definition: unknown;
  updated_at: string;
}

// The query of the journal's CSV export: a period and the screen's filters.
import { z } from 'zod';
import { ONLINE_METHOD } from '../payments/methods.ts';
import { isValidPaymentFilter } from '../payments/schemes.ts';
import { JOURNAL_CHANNELS, JOURNAL_FILTER_KINDS } from './entry.ts';
import type { JournalFilter } from './filter.ts';

const isoTime = z.string({ error: 'INVALID_PERIOD' }).datetime({ offset: true, error: 'INVALID_PERIOD' });

const commaList = <T extends z.ZodType<string, string>>(item: T) =>
  z
    .string()
    .optional()
    .transform((text) => (text ? text.split(',').filter(Boolean) : []))
    .pipe(z.array(item).max(64, { error: 'INVALID_FILTER' }));

export const journalExportQuerySchema = z.object({
  from: isoTime,
  to: isoTime,
  terminal_id: z.string({ error: 'INVALID_REGISTER_ID' }).uuid({ error: 'INVALID_REGISTER_ID' }).optional(),
  operator_id: z.string({ error: 'INVALID_OPERATOR_ID' }).uuid({ error: 'INVALID_OPERATOR_ID' }).optional(),
  kinds: commaList(z.enum(JOURNAL_FILTER_KINDS, { error: 'INVALID_KIND' })),
  methods: commaList(z.string().refine((value) => value === ONLINE_METHOD || isValidPaymentFilter(value), { error: 'INVALID_METHOD' })),
  channel: z.enum(JOURNAL_CHANNELS, { error: 'INVALID_CHANNEL' }).default('all'),
});

export type JournalExportQuery = z.infer<typeof journalExportQuerySchema>;

export const exportQueryFilter = (query: JournalExportQuery): JournalFilter => ({
  channel: query.channel,
  kinds: new Set(query.kinds),
  methods: new Set(query.methods),
  operatorId: query.operator_id ?? null,
  registerId: query.terminal_id ?? null,
});

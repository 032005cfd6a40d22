// The query of the journal's CSV export: a period and the screen's filters.
import { z } from 'zod';
import { ONLINE_METHOD } from '../payments/methods.ts';
import { isValidPaymentFilter } from '../payments/schemes.ts';
import { JOURNAL_CHANNELS, JOURNAL_FILTER_KINDS } from './entry.ts';
import type { JournalFilter } from './filter.ts';

const commaList = <T extends z.ZodType<string, string>>(item: T) =>
  z
    .string()
    .optional()
    .transform((text) => (text ? text.split(',').filter(Boolean) : []))
    .pipe(z.array(item).max(64));

export const journalExportQuerySchema = z.object({
  from: z.string().datetime({ offset: true }),
  to: z.string().datetime({ offset: true }),
  terminal_id: z.string().uuid().optional(),
  operator_id: z.string().uuid().optional(),
  kinds: commaList(z.enum(JOURNAL_FILTER_KINDS)),
  methods: commaList(z.string().refine((value) => value === ONLINE_METHOD || isValidPaymentFilter(value))),
  channel: z.enum(JOURNAL_CHANNELS).default('all'),
});

export type JournalExportQuery = z.infer<typeof journalExportQuerySchema>;

export const exportQueryFilter = (query: JournalExportQuery): JournalFilter => ({
  channel: query.channel,
  kinds: new Set(query.kinds),
  methods: new Set(query.methods),
  operatorId: query.operator_id ?? null,
  registerId: query.terminal_id ?? null,
});

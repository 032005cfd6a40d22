// The ventilation of sealed days, the accounting file formats and the accounting file itself.

import { ACCOUNTING_EXPORT_FORMATS, accountingExportFormatOf, accountingFileBytes, type CurrencyCode } from '@tarvo/caisse-core';
import { attachmentReply, csvAttachment } from '../http/attachment.ts';
import { ApiError } from '../http/errors.ts';
import { route } from '../http/routes.ts';
import { recordExport } from '../journal/export-events.ts';
import { accountingEntriesOf } from './entries.ts';
import { periodOf } from './sealed-days.ts';
import { ventilationCsv, ventilationOf } from './ventilation.ts';

export const accountingExportRoutes = [
  route({
    method: 'GET',
    path: '/accounting/ventilation',
    access: 'session',
    permission: 'can_export_journal',
    handle: ({ services, session, query }) => ({ body: ventilationOf(services.db, session!.establishmentId, periodOf(query)) }),
  }),
  route({
    method: 'GET',
    path: '/accounting/ventilation.csv',
    access: 'session',
    permission: 'can_export_journal',
    handle(context) {
      const { services, session, query } = context;
      const period = periodOf(query);
      const ventilation = ventilationOf(services.db, session!.establishmentId, period);
      const file = ventilationCsv(services.db, session!.establishmentId, ventilation);
      recordExport(context, 'accounting_ventilation_csv', ventilation.rows.length);
      return csvAttachment(file, `ventilation-comptable_${period.fromDay}_${period.toDay}.csv`);
    },
  }),
  route({
    method: 'GET',
    path: '/accounting/export/formats',
    access: 'session',
    permission: 'can_export_journal',
    handle: () => ({ body: ACCOUNTING_EXPORT_FORMATS.map(({ id, label, available }) => ({ id, label, available })) }),
  }),
  route({
    method: 'GET',
    path: '/accounting/export',
    access: 'session',
    permission: 'can_export_journal',
    handle(context) {
      const { services, session, query } = context;
      const format = accountingExportFormatOf(query.get('format') ?? '');
      if (!format) throw new ApiError(400, 'INVALID_ACCOUNTING_FORMAT', query.get('format') ?? '');
      if (!format.layout) throw new ApiError(400, 'ACCOUNTING_FORMAT_UNAVAILABLE', format.id);
      const period = periodOf(query);
      const shop = session!.establishmentId;
      const entries = accountingEntriesOf(services.db, shop, period);
      const { currency } = services.db.prepare('SELECT currency FROM establishments WHERE id = ?').get(shop) as { currency: CurrencyCode };
      const bytes = accountingFileBytes(entries, format.layout, currency);
      recordExport(context, `accounting_${format.id}`, entries.reduce((sum, entry) => sum + entry.lines.length, 0));
      return attachmentReply(bytes, format.layout.mimeType, `export-comptable_${format.id}_${period.fromDay}_${period.toDay}${format.layout.extension}`);
    },
  }),
];

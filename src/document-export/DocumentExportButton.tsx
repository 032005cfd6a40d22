import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from '../components';
import { usePermissions } from '../permissions/use-permissions.ts';
import { DocumentExportDialog } from './DocumentExportDialog';
import type { ExportFilter } from './export-filter.ts';
import { DOCUMENT_EXPORT_KINDS, type DocumentExportKind } from './export-kinds.ts';

/** A list's export button, for holders of the kind's right; it opens the export dialog with the list's filter. */
export function DocumentExportButton({ kind, filter }: { kind: DocumentExportKind; filter: ExportFilter }) {
  const { t } = useTranslation();
  const { has } = usePermissions();
  const [open, setOpen] = useState(false);
  const spec = DOCUMENT_EXPORT_KINDS[kind];
  if (!has(spec.permission)) return null;
  return (
    <>
      <Button variant="secondary" size="sm" onClick={() => setOpen(true)} testId={`document-export-open-${kind}`}>
        {t(spec.button)}
      </Button>
      {open && <DocumentExportDialog kind={kind} filter={filter} onClose={() => setOpen(false)} />}
    </>
  );
}

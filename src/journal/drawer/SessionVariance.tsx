import type { JournalEntry } from '@tarvo/caisse-core';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, HStack, Text, VStack } from '../../components';
import { useSessionDocuments } from '../../cash/cash.api.ts';
import { saveDocument } from '../../documents/document.service';
import { refusalText } from '../../errors/refusal-text.ts';
import { documentBlob } from '../../stock/stock.api.ts';
import { useLinkedEntry } from '../journal.api.ts';
import { DrawerRow } from './drawer-parts';

/** The entry that gave the session's variance its reason: the entry itself, or the justification its close has since. */
function useJustification(entry: JournalEntry, entries: readonly JournalEntry[]): JournalEntry | null {
  const varianceId = entry.entry_type === 'session_close' ? (entry.cash_session?.variance_entry_id ?? null) : null;
  const listed = varianceId ? entries.find((other) => other.id === varianceId) : undefined;
  const fetched = useLinkedEntry(varianceId && !listed ? varianceId : null);
  if (entry.entry_type === 'cash_variance_justification') return entry;
  return listed ?? fetched.data ?? null;
}

/** Why a drawer's count was off, and the documents given for it. */
export function SessionVariance({ entry, entries }: { entry: JournalEntry; entries: readonly JournalEntry[] }) {
  const { t } = useTranslation();
  const variance = entry.payload?.variance_cents;
  const counted = entry.entry_type !== 'session_open' && typeof variance === 'number' && variance !== 0;
  const justification = useJustification(entry, entries);
  const documents = useSessionDocuments(counted ? (entry.entry_cash_session_id ?? null) : null);
  const [failure, setFailure] = useState<string | null>(null);
  const reason = justification?.payload?.variance_reason;
  const comment = justification?.payload?.variance_reason_comment;

  const open = async (id: string, name: string) => {
    setFailure(null);
    try {
      await saveDocument(await documentBlob(id), name);
    } catch (error) {
      setFailure(refusalText([], error, t, 'stock_movement.document_failed'));
    }
  };

  if (!counted) return null;
  return (
    <>
      {typeof reason === 'string' && (
        <DrawerRow label={t('journal.drawer_variance_reason')} testId="session-entry-reason">
          {t(`session.reason_${reason}_label`, { defaultValue: reason })}
          {typeof comment === 'string' && comment && <Text size="caption" tone="muted">{` · ${comment}`}</Text>}
        </DrawerRow>
      )}
      {documents.data && (
        <DrawerRow label={t('cash.documents')} testId="session-entry-documents">
          <VStack gap="xs" align="end">
            {documents.data.map((document) => (
              <HStack key={document.id} gap="sm" align="center">
                <Text truncate>{document.file_name}</Text>
                <Button variant="ghost" size="sm" onClick={() => void open(document.id, document.file_name)} testId="session-entry-document-open">
                  {t('cash.open_document')}
                </Button>
              </HStack>
            ))}
            {documents.data.length === 0 && (
              <Text tone="muted" size="caption">
                {t('cash.no_documents')}
              </Text>
            )}
            {failure && (
              <Text tone="danger" size="caption">
                {failure}
              </Text>
            )}
          </VStack>
        </DrawerRow>
      )}
    </>
  );
}

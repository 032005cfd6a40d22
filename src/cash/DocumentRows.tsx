import type { StockDocumentRecord } from '@tarvo/caisse-core';
import { Button, HStack, Text } from '../components';

interface DocumentRowsProps {
  /** Undefined while they are read: nothing shows yet. */
  documents: readonly Pick<StockDocumentRecord, 'id' | 'file_name'>[] | undefined;
  openLabel: string;
  emptyLabel: string;
  onOpen(id: string, name: string): void;
}

/** A record's attached documents by name, each with a press that opens it, or a line saying there are none. */
export function DocumentRows({ documents, openLabel, emptyLabel, onOpen }: DocumentRowsProps) {
  return (
    <>
      {(documents ?? []).map((document) => (
        <HStack key={document.id} justify="space-between" align="center">
          <Text truncate>{document.file_name}</Text>
          <Button variant="ghost" size="sm" onClick={() => onOpen(document.id, document.file_name)}>
            {openLabel}
          </Button>
        </HStack>
      ))}
      {documents?.length === 0 && (
        <Text tone="muted" size="caption">
          {emptyLabel}
        </Text>
      )}
    </>
  );
}

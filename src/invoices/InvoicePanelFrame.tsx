import type { ReactNode } from 'react';
import { HStack, Text, VStack } from '../components';
import type { InvoiceRecord } from './invoice-record.ts';
import { InvoiceStatusBadge } from './InvoiceStatusBadge';

interface InvoicePanelFrameProps {
  invoice: Pick<InvoiceRecord, 'number' | 'source' | 'status' | 'list_status'>;
  testId: string;
  /** What the header offers on the right of the number and status. */
  actions: ReactNode;
  children: ReactNode;
}

/** An invoice's panel: its number and status with its actions on top, then its content. */
export function InvoicePanelFrame({ invoice, testId, actions, children }: InvoicePanelFrameProps) {
  return (
    <div data-testid={testId}>
      <VStack gap="md" className="tv-invoice-panel">
        <HStack gap="sm" align="center" justify="space-between" wrap>
          <HStack gap="sm" align="center">
            <Text as="h3" weight="semibold" mono>
              {invoice.number}
            </Text>
            <InvoiceStatusBadge invoice={invoice} />
          </HStack>
          {actions}
        </HStack>
        {children}
      </VStack>
    </div>
  );
}

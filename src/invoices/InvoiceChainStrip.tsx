import { Fragment } from 'react';
import { useTranslation } from 'react-i18next';
import { ArrowRight } from 'lucide-react';
import { Button, Icon, Text } from '../components';
import { chainNodes, type ChainNode } from './chain-nodes.ts';
import type { InvoiceRecord } from './invoice-record.ts';
import './invoices.css';

interface InvoiceChainStripProps {
  invoice: InvoiceRecord;
  /** A linked document other than this one was chosen. */
  onOpen(node: ChainNode): void;
}

/** "Documents liés": the chain of a cancelled, replaced or replacing invoice, or of a credit note. */
export function InvoiceChainStrip({ invoice, onOpen }: InvoiceChainStripProps) {
  const { t } = useTranslation();
  const nodes = chainNodes(invoice);
  if (nodes.length === 0) return null;
  return (
    <section className="tv-invoice-chain" aria-label={t('invoice.chain_title')} data-testid="invoice-chain">
      <Text size="caption" tone="muted" weight="semibold">
        {t('invoice.chain_title')}
      </Text>
      <ol className="tv-invoice-chain__nodes">
        {nodes.map((node, index) => (
          <Fragment key={node.id}>
            {index > 0 && (
              <li aria-hidden className="tv-invoice-chain__arrow">
                <Icon icon={ArrowRight} size={14} />
              </li>
            )}
            <li className="tv-invoice-chain__node" data-testid={`invoice-chain-${node.role}`}>
              <Text size="caption" tone="muted">
                {t(`invoice.chain_kind_${node.kind}`)}
              </Text>
              {node.role === 'self' ? (
                <Text weight="bold" mono>
                  <span aria-current="page">{node.number}</span>
                </Text>
              ) : (
                <Button variant="link" size="sm" onClick={() => onOpen(node)} testId={`invoice-chain-open-${node.role}`}>
                  {node.number}
                </Button>
              )}
            </li>
          </Fragment>
        ))}
      </ol>
    </section>
  );
}

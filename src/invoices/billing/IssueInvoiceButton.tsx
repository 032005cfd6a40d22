import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Spinner, Text, VStack } from '../../components';
import type { useConfirmedIssue } from './use-issue-invoice.ts';

interface IssueInvoiceButtonProps {
  issue: Pick<ReturnType<typeof useConfirmedIssue>, 'busy' | 'error' | 'request'>;
  /** `<testId>-issue` on the button, `<testId>-error` on the refusal. */
  testId: string;
  /** The confirmation the issue may ask for first. */
  children: ReactNode;
}

/** The press that issues an invoice, its refusal below it. */
export function IssueInvoiceButton({ issue, testId, children }: IssueInvoiceButtonProps) {
  const { t } = useTranslation();
  return (
    <VStack gap="xs" align="start">
      <Button variant="outline" size="sm" onClick={() => issue.request(false)} disabled={issue.busy} testId={`${testId}-issue`}>
        {issue.busy ? <Spinner size="sm" /> : t('invoice.issue')}
      </Button>
      {issue.error && (
        <span data-testid={`${testId}-error`}>
          <Text size="caption" tone="danger">
            {issue.error}
          </Text>
        </span>
      )}
      {children}
    </VStack>
  );
}

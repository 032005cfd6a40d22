import { useTranslation } from 'react-i18next';
import { Button, HStack, Text } from '../components';
import { useClosurePrintControl, type ClosureTarget } from '../printing/flows/closure-print.ts';
import { ClosureAccountantMenu } from './ClosureAccountantMenu';

/** A report's print (when a receipt printer is set up for the day's reports), its PDF and the PDF's send to the accountant; a list row offers no print. */
export function ReportActions({ target, pdfOnly = false }: { target: ClosureTarget; pdfOnly?: boolean }) {
  const { t } = useTranslation();
  const control = useClosurePrintControl(target);
  return (
    <HStack gap="xs" wrap>
      {control.offered && !pdfOnly && (
        <Button size="sm" variant="outline" disabled={control.busy !== null} onClick={() => void control.print()} testId="closure-print">
          {t(control.printLabelKey)}
        </Button>
      )}
      <Button size="sm" variant="outline" disabled={control.busy !== null} onClick={() => void control.downloadPdf()} testId="closure-pdf">
        {t(pdfOnly ? 'closures.pdf' : control.pdfLabelKey)}
      </Button>
      <ClosureAccountantMenu target={target} />
      {control.errorKey && (
        <span data-testid="closure-print-error">
          <Text size="caption" tone="danger">
            {t(control.errorKey)}
          </Text>
        </span>
      )}
    </HStack>
  );
}

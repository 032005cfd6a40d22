import { lazy, Suspense, useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Text, VStack } from '../components';
import { SALE_HANDOVER_KINDS, saleHandoverKind, type HandoverLine } from './sale-handover.ts';
import { SignedDocumentsList } from './SignedDocumentsList.tsx';
import { useSignatureCapture } from './use-signature-capture.ts';
import { useSignedDocuments } from './use-signed-documents.ts';

const SignatureFlowDialog = lazy(() => import('./SignatureFlowDialog.tsx').then((module) => ({ default: module.SignatureFlowDialog })));

/** After a sale: its hand-over evidence, and the offer to have it signed while there is none. */
export function SaleHandoverOffer({ saleId, lines }: { saleId: string; lines: readonly HandoverLine[] }) {
  const { t } = useTranslation();
  const { flow, state, availability } = useSignatureCapture();
  const subjects = useMemo(() => SALE_HANDOVER_KINDS.map((kind) => ({ kind, subjectId: saleId })), [saleId]);
  // A shop without signatures has no evidence to show: its lists are not read.
  const reading = availability !== 'hidden';
  const evidence = useSignedDocuments(subjects, reading);
  const kind = saleHandoverKind(lines);
  const offered = availability === 'available' && kind !== null && !evidence.loading && evidence.rows.every((row) => row === null);
  return (
    <VStack gap="sm">
      <SignedDocumentsList subjects={subjects} enabled={reading} />
      {offered && (
        <VStack gap="xs">
          <Button variant="outline" onClick={() => void flow.ask({ kind, subjectId: saleId })} testId="sale-handover-offer">
            {t('signature.handover_offer')}
          </Button>
          <Text size="caption" tone="muted">
            {t('signature.handover_offer_hint')}
          </Text>
        </VStack>
      )}
      {state.request && (
        <Suspense fallback={null}>
          <SignatureFlowDialog flow={flow} state={state} />
        </Suspense>
      )}
    </VStack>
  );
}

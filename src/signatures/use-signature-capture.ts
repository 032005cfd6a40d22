import { PAPER_KINDS } from '@tarvo/caisse-core';
import { useQueryClient, type QueryClient } from '@tanstack/react-query';
import { useEffect, useMemo, useRef, useSyncExternalStore } from 'react';
import { useTranslation } from 'react-i18next';
import { canTypeName, decodeDrawing, pngToBase64, renderDrawnPng, renderTypedPng, typedStatus } from '../components/SignaturePad';
import { customerDisplay, type DisplayAccess } from '../customer-display/controller/display-access.ts';
import { deliverDocument } from '../documents/document.service.ts';
import { platform } from '../platform';
import { queryKey } from '../services/query-keys.ts';
import { useSession } from '../services/session.service.ts';
import { storedTraining } from '../services/stored-identity.ts';
import { fetchPaperForm, fetchSignaturePreview, postSignature } from './signature.api.ts';
import { signatureAvailabilityOf } from './signature-availability.ts';
import { useCustomerSignatureSettings } from './signature-settings.ts';
import { SignatureCaptureFlow, type FlowDisplay, type FlowServices, type SignatureAvailability } from './signature-flow.ts';

export function useSignatureAvailability(): SignatureAvailability {
  const mobile = platform.setting === 'mobile';
  const training = storedTraining() !== null;
  const settings = useCustomerSignatureSettings(!mobile && !training);
  const setting = settings.isPending ? 'loading' : settings.isError ? 'failed' : settings.data.customer_signature_enabled;
  return signatureAvailabilityOf({ mobile, training, setting });
}

/** The till's display controller as the flow uses it. */
export function flowDisplayOf(access: DisplayAccess): FlowDisplay {
  return {
    present: () => access.isDisplayPresent(),
    subscribePresence: (listener) => access.subscribePresence(listener),
    begin: (request) => access.use((controller) => controller.beginSignature(request)),
    hold: (requestId) => access.use((controller) => controller.holdSignature(requestId)),
    end: (requestId) => access.use((controller) => controller.endSignature(requestId)),
    onSignature(handler) {
      let stop = () => {};
      access.use((controller) => {
        stop = controller.onSignature(handler);
      });
      return () => stop();
    },
  };
}

type Translate = (key: string) => string;

/** The file name of a kind's paper form: its label and ".pdf". */
export const paperFileName = (kind: string, t: Translate) => `${t(`signature.doc_kind_${kind}`)}.pdf`;

interface Current {
  token: string | null;
  t: Translate;
}

function flowServices(queryClient: QueryClient, current: { current: Current }): FlowServices {
  const token = () => current.current.token;
  return {
    preview: (request) =>
      queryClient.fetchQuery({
        queryKey: queryKey('signaturePreview', token(), request.kind, request.subjectId, request.revision ?? null, [...(request.declinedLineIds ?? [])].join(',')),
        queryFn: () => fetchSignaturePreview(request),
        // Each opening reads the document as it stands now.
        staleTime: 0,
        gcTime: 0,
      }),
    record: postSignature,
    recorded: () => void queryClient.invalidateQueries({ queryKey: queryKey('signaturesRoot', token()) }),
    async printBlankForm(kind, subjectId) {
      // The quote's own PDF and the blank deposit slip come with the quotes and the workshop.
      if (!PAPER_KINDS.has(kind)) throw new Error('SIGNATURE_PAPER_NOT_SUPPORTED');
      await deliverDocument(await fetchPaperForm(kind, subjectId, true), paperFileName(kind, current.current.t));
    },
  };
}

/** A signature flow owned by one screen, with its state for the dialog. */
export function useSignatureCapture() {
  const queryClient = useQueryClient();
  const { token } = useSession();
  const { t } = useTranslation();
  const current = useRef<Current>({ token, t });
  current.current = { token, t };
  const availability = useSignatureAvailability();
  const flow = useMemo(
    () =>
      new SignatureCaptureFlow({
        services: flowServices(queryClient, current),
        display: flowDisplayOf(customerDisplay),
        imaging: { canType: canTypeName, typedStatus, decode: decodeDrawing, renderDrawn: renderDrawnPng, renderTyped: renderTypedPng, toBase64: pngToBase64 },
        newId: () => crypto.randomUUID(),
      }),
    [queryClient],
  );
  useEffect(() => flow.setAvailability(availability), [flow, availability]);
  useEffect(() => () => flow.close(), [flow]);
  const state = useSyncExternalStore(flow.subscribe, flow.getState);
  return { flow, state, availability };
}

// The signature flow's dialog at one step, and the signed-documents list, over fake services:
// ?lang=de&step=form|pad|display|review|failed|paper|list|settings
import '../../src/theme.css';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { useSyncExternalStore } from 'react';
import { createRoot } from 'react-dom/client';
import { I18nextProvider } from 'react-i18next';
import { LocaleProvider } from '../../src/components';
import { decodeDrawing, encodeDrawing, renderDrawnPng, type SignatureDrawing } from '../../src/components/SignaturePad';
import type { SignatureChannel, SignatureMessage } from '../../src/customer-display/controller/customer-display-controller';
import { translations } from '../../src/i18n';
import { namespacesOf } from '../../src/i18n/on-demand-namespaces';
import { queryKey } from '../../src/services/query-keys';
import { UnreachableError } from '../../src/services/remote-call';
import { SignatureFlowDialog } from '../../src/signatures/SignatureFlowDialog';
import { SignatureCaptureFlow } from '../../src/signatures/signature-flow';
import type { SignatureEvidence } from '../../src/signatures/signature.api';
import { SignedDocumentsList } from '../../src/signatures/SignedDocumentsList';
import { CustomerSignatureSettings } from '../../src/signatures/CustomerSignatureSettings';
import { installTheme } from '../../src/theme-sheet';

installTheme();
const params = new URLSearchParams(location.search);
await translations.changeLanguage(params.get('lang') ?? 'fr').catch(() => {});
await translations.loadNamespaces(namespacesOf('caisse'));
const step = params.get('step') ?? 'form';

const wave: SignatureDrawing = {
  aspect: 3,
  strokes: [Array.from({ length: 40 }, (_, i) => ({ x: 80 + i * 22, y: Math.round(512 + 260 * Math.sin(i / 3)) })), [{ x: 300, y: 300 }, { x: 700, y: 700 }]],
};

const display: { handler: ((message: SignatureMessage, channel: SignatureChannel) => void) | null } = { handler: null };

const flow = new SignatureCaptureFlow({
  services: {
    preview: async () => ({
      snapshot_hash: '0'.repeat(64),
      revision: null,
      customer_name: 'Julie Bernard',
      title: translations.i18n.t('signature.doc_kind_bike_handover'),
      summary: ['Ticket T-000042 — 27/12/2026', '1 × Vélo de ville Lyon 28″', '1 × Casque vélo adulte', '2 × Barre énergétique', '1 × Antivol U'],
      consent_text: 'Je confirme avoir reçu les articles ci-dessus en bon état.',
      locale: 'fr',
      already_signed: false,
    }),
    record: async () => {
      throw new UnreachableError(new TypeError('fetch failed'));
    },
    printBlankForm: async () => {},
    recorded: () => {},
  },
  display: { present: () => true, subscribePresence: () => () => {}, begin: () => {}, hold: () => {}, end: () => {}, onSignature: (handler) => {
      display.handler = handler;
      return () => {};
    } },
  imaging: { canType: () => true, typedStatus: () => 'ready', decode: decodeDrawing, renderDrawn: renderDrawnPng, renderTyped: renderDrawnPng.bind(null, wave) as never, toBase64: async () => '' },
  newId: () => crypto.randomUUID(),
});

function Flow() {
  const state = useSyncExternalStore(flow.subscribe, flow.getState);
  return <SignatureFlowDialog flow={flow} state={state} />;
}

const evidence = (fields: Partial<SignatureEvidence>): SignatureEvidence => ({
  id: crypto.randomUUID(),
  kind: 'bike_handover',
  subject_id: 'sale-1',
  outcome: 'signed',
  revision: null,
  signer_name: 'Julie Bernard',
  guardian_name: null,
  method: 'drawn',
  channel: 'lan_display',
  pdf_status: 'ready',
  may_open: true,
  image_erased: false,
  created_at: '2026-12-27T10:42:00Z',
  operator_name: null,
  ...fields,
});

const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false, staleTime: Infinity, refetchInterval: false } } });
const listed: [string, string, SignatureEvidence[]][] = [
  ['bike_handover', 'sale-1', [evidence({})]],
  ['equipment_handover', 'sale-1', [evidence({ kind: 'equipment_handover', guardian_name: 'Anne Bernard', signer_name: 'Léo Bernard', pdf_status: 'pending' })]],
  ['work_order_pickup', 'wo-1', [evidence({ kind: 'work_order_pickup', outcome: 'signed_on_paper', channel: null, method: null })]],
  ['quote_acceptance', 'q-1', [evidence({ kind: 'quote_acceptance', outcome: 'without_signature', signer_name: null, operator_name: 'Léa Martin' })]],
];
for (const [kind, subject, rows] of listed) queryClient.setQueryData(queryKey('signatures', null, kind, subject), rows);
queryClient.setQueryData(queryKey('customerSignatureSettings', null), { customer_signature_enabled: false });

createRoot(document.getElementById('root')!).render(
  <QueryClientProvider client={queryClient}>
    <I18nextProvider i18n={translations.i18n}>
      <LocaleProvider>
        {step === 'settings' ? (
          <div style={{ maxWidth: 760, margin: '24px auto' }}>
            <CustomerSignatureSettings />
          </div>
        ) : step === 'list' ? (
          <div style={{ maxWidth: 560, margin: '24px auto' }}>
            <SignedDocumentsList subjects={listed.map(([kind, subjectId]) => ({ kind: kind as SignatureEvidence['kind'], subjectId }))} />
          </div>
        ) : (
          <Flow />
        )}
      </LocaleProvider>
    </I18nextProvider>
  </QueryClientProvider>,
);

flow.setAvailability('available');
void flow.ask({ kind: 'bike_handover', subjectId: 'sale-1' });
await new Promise((resolve) => setTimeout(resolve, 50));
if (step === 'pad' || step === 'failed') {
  flow.signOnTill();
  flow.setDrawing(wave);
  flow.setConsent(true);
}
if (step === 'failed') await flow.confirmPad();
if (step === 'display' || step === 'review') flow.signOnDisplay();
const shown = flow.getState().step;
if (step === 'review' && shown.name === 'display') {
  display.handler?.({ v: 1, type: 'signature-submit', requestId: shown.requestId, method: 'drawn', signature: encodeDrawing(wave) }, 'lan_display');
  await new Promise((resolve) => setTimeout(resolve, 300));
}
if (step === 'paper') flow.signOnPaper();
if (step === 'settings') {
  await new Promise((resolve) => setTimeout(resolve, 50));
  document.querySelector<HTMLElement>('[data-testid="customer-signature-switch"]')?.click();
}
document.body.dataset.ready = 'true';

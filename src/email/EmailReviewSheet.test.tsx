import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterAll, beforeAll, beforeEach, expect, test, vi } from 'vitest';
import { serveFrom } from '../testing/service-address.ts';
import { LOOPBACK_OWNER_TOKEN } from '../testing/loopback-for-file.ts';
import { startLoopbackService, type ArrivedRequest, type PlannedAnswer } from '../testing/loopback-service.ts';

sessionStorage.setItem('jwt', LOOPBACK_OWNER_TOKEN);

await import('../i18n');
const { LeaveGuardContext } = await import('../components');
const { createLeaveGuard } = await import('../navigation/leave-guard.ts');
const { LeaveDialog } = await import('../shell/LeaveDialog');
const { useDocumentEmailSender } = await import('./document-email-sender.ts');
const { EmailReviewSheet } = await import('./EmailReviewSheet');
type EmailTarget = import('./email-targets.ts').EmailTarget;

const variables = [
  { key: 'first_name', token: '{{first_name}}', value: 'Ana' },
  { key: 'number', token: '{{number}}', value: ' T-0042 ' },
];
const draftOf = (to: string | null) => ({
  to,
  subject: 'Votre ticket {{number}}',
  message: 'Bonjour {{first_name}},',
  variables,
  preview_html: '<p>Bonjour Ana</p><script>parent.stolen = 1</script>',
});
let answer: (request: ArrivedRequest) => PlannedAnswer = () => ({ status: 404 });
let service: Awaited<ReturnType<typeof startLoopbackService>>;
beforeAll(async () => {
  service = await startLoopbackService((request) => answer(request));
  serveFrom(service.url);
});
afterAll(() => service.close());
beforeEach(() => {
  service.arrived.length = 0;
});

function Harness({ target, onClose }: { target: EmailTarget; onClose: () => void }) {
  const sender = useDocumentEmailSender(target);
  return <EmailReviewSheet target={target} sender={sender} onClose={onClose} />;
}
function openSheet(target: EmailTarget) {
  const onClose = vi.fn();
  const guard = createLeaveGuard();
  render(
    <LeaveGuardContext.Provider value={guard}>
      <Harness target={target} onClose={onClose} />
      <LeaveDialog guard={guard} />
    </LeaveGuardContext.Provider>,
  );
  return onClose;
}
const sendButton = () => screen.getByTestId('email-sheet-send');
const posts = () => service.arrived.filter((request) => request.path.startsWith('POST'));

test('a receipt without an address opens unblocked and waits for one; then it goes with the typed address only', async () => {
  answer = (request) => (request.path.endsWith('/draft') ? { status: 200, body: draftOf(null) } : { status: 201, body: { id: 's1', duplicate: false, recipient: 'ana@exemple.fr' } });
  const onClose = openSheet({ kind: 'receipt', id: 'sale-1' });
  await screen.findByTestId('email-review-sheet');
  expect(screen.queryByTestId('email-sheet-blocked')).toBeNull();
  expect(sendButton().textContent).toBe('Envoyer sans modifier');
  fireEvent.click(sendButton());
  await new Promise((resolve) => setTimeout(resolve, 50));
  expect(posts()).toEqual([]);

  fireEvent.change(screen.getByTestId('email-sheet-recipient'), { target: { value: ' ana@exemple.fr ' } });
  fireEvent.click(sendButton());
  await waitFor(() => expect(onClose).toHaveBeenCalled());
  expect(posts().map((request) => [request.path, JSON.parse(request.body)])).toEqual([['POST /sales/sale-1/receipt/email', { recipient: 'ana@exemple.fr' }]]);
});

test.each([
  ['an invoice whose draft has no address', () => ({ status: 200, body: draftOf(null) }), 'Ce client n’a pas d’adresse e-mail.'],
  ['a draft that failed', () => ({ status: 500, body: { message: 'BOOM' } }), 'L’envoi a échoué.'],
])('%s opens blocked and its send does nothing', async (_, draft, text) => {
  answer = (request) => (request.path.endsWith('/draft') ? draft() : { status: 201, body: { id: 's1', duplicate: false, recipient: null } });
  openSheet({ kind: 'invoice', id: 'inv-1' });
  expect((await screen.findByTestId('email-sheet-blocked')).textContent).toBe(text);
  fireEvent.click(sendButton());
  await new Promise((resolve) => setTimeout(resolve, 50));
  expect(posts()).toEqual([]);
  expect(service.arrived.filter((request) => request.path.endsWith('/draft'))).toHaveLength(1);
});

test('an edit turns the server preview into the live one and the action into "Envoyer l’e-mail"; undoing it turns both back', async () => {
  answer = () => ({ status: 200, body: draftOf('ana@exemple.fr') });
  openSheet({ kind: 'quote', id: 'q-1' });
  const frame = (await screen.findByTestId('email-sheet-preview-frame')) as HTMLIFrameElement;
  expect(frame.getAttribute('sandbox')).toBe('');
  expect(frame.title).toBe('Aperçu de l\'e-mail');
  expect((screen.getByTestId('email-sheet-recipient') as HTMLInputElement).readOnly).toBe(true);
  expect(screen.getByTestId('email-sheet-attachment').textContent).toBe('Devis T-0042.pdf');

  fireEvent.change(screen.getByTestId('email-sheet-subject'), { target: { value: 'Votre ticket {{number}}!' } });
  expect(screen.queryByTestId('email-sheet-preview-frame')).toBeNull();
  expect(screen.getByTestId('email-sheet-live-preview').textContent).toBe('Votre ticket  T-0042 !Bonjour Ana,');
  expect(sendButton().textContent).toBe('Envoyer l\'e-mail');

  fireEvent.change(screen.getByTestId('email-sheet-subject'), { target: { value: 'Votre ticket {{number}}' } });
  expect(screen.getByTestId('email-sheet-preview-frame')).toBeTruthy();
  expect(sendButton().textContent).toBe('Envoyer sans modifier');
});

test('a chip replaces the selected text by its token and puts the caret after it', async () => {
  answer = () => ({ status: 200, body: draftOf('ana@exemple.fr') });
  openSheet({ kind: 'quote', id: 'q-1' });
  const message = (await screen.findByTestId('email-sheet-message')) as HTMLTextAreaElement;
  fireEvent.change(message, { target: { value: 'Devis XX prêt' } });
  message.setSelectionRange(6, 8);
  fireEvent.click(screen.getByTestId('email-sheet-variable-number'));
  expect(message.value).toBe('Devis {{number}} prêt');
  expect([message.selectionStart, message.selectionEnd]).toEqual([16, 16]);
  expect(screen.getByTestId('email-sheet-live-preview').textContent).toContain('Devis  T-0042  prêt');
});

test('a refusal shows above the fields and keeps the sheet open; an edit clears it; closing an edited sheet asks first', async () => {
  answer = (request) => (request.path.endsWith('/draft') ? { status: 200, body: draftOf('ana@exemple.fr') } : { status: 409, body: { message: 'DOCUMENT_PDF_FAILED' } });
  const onClose = openSheet({ kind: 'invoice', id: 'inv-1' });
  fireEvent.change(await screen.findByTestId('email-sheet-message'), { target: { value: 'Bonjour Ana, voici votre facture.' } });
  fireEvent.click(sendButton());
  expect((await screen.findByTestId('email-sheet-refusal')).textContent).toBe('La génération du PDF a échoué : régénérez-le avant d’envoyer.');
  expect(JSON.parse(posts()[0]!.body)).toEqual({ subject: 'Votre ticket {{number}}', message: 'Bonjour Ana, voici votre facture.' });
  expect(onClose).not.toHaveBeenCalled();
  fireEvent.change(screen.getByTestId('email-sheet-subject'), { target: { value: 'Facture' } });
  expect(screen.queryByTestId('email-sheet-refusal')).toBeNull();

  fireEvent.click(screen.getByTestId('email-sheet-cancel'));
  expect(await screen.findByTestId('leave-dialog')).toBeTruthy();
  expect(onClose).not.toHaveBeenCalled();
  await act(async () => fireEvent.click(screen.getByTestId('leave-confirm')));
  expect(onClose).toHaveBeenCalledOnce();
});

test('while the send is under way the sheet cannot be closed; once accepted it closes by itself', async () => {
  answer = (request) =>
    request.path.endsWith('/draft') ? { status: 200, body: draftOf('ana@exemple.fr') } : { status: 201, body: { id: 's1', duplicate: false, recipient: 'ana@exemple.fr' }, delayMs: 300 };
  const onClose = openSheet({ kind: 'supplier_order', id: 'po-1' });
  fireEvent.click(await screen.findByTestId('email-sheet-send'));
  await waitFor(() => expect((screen.getByTestId('email-sheet-cancel') as HTMLButtonElement).disabled).toBe(true));
  fireEvent.keyDown(screen.getByTestId('email-sheet-subject'), { key: 'Escape' });
  expect(onClose).not.toHaveBeenCalled();
  await waitFor(() => expect(onClose).toHaveBeenCalledOnce());
  expect(screen.getByTestId('email-sheet-attachment').textContent).toBe('Bon de commande T-0042.pdf');
});

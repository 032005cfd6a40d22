// A document's review sheet alone on a page, against the service the build points at. The test
// stores the session token first; ?kind=receipt&id=<sale>&lang=en picks the document and language.
import '../../src/theme.css';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { I18nextProvider } from 'react-i18next';
import { LocaleProvider, ToastProvider } from '../../src/components';
import { useDocumentEmailSender } from '../../src/email/document-email-sender';
import { EmailReviewSheet } from '../../src/email/EmailReviewSheet';
import type { EmailDocumentKind } from '../../src/email/email-targets';
import { translations } from '../../src/i18n';
import { namespacesOf } from '../../src/i18n/on-demand-namespaces';
import { installTheme } from '../../src/theme-sheet';

const params = new URLSearchParams(location.search);
const target = { kind: (params.get('kind') ?? 'receipt') as EmailDocumentKind, id: params.get('id') ?? '' };

function Page() {
  const sender = useDocumentEmailSender(target);
  return (
    <>
      <output data-testid="email-state">{sender.state.kind === 'sent' ? `sent:${sender.state.recipient}` : sender.state.kind}</output>
      {sender.reviewing ? (
        <EmailReviewSheet target={target} sender={sender} onClose={sender.closeReview} />
      ) : (
        <button type="button" onClick={sender.request} data-testid="email-open">
          open
        </button>
      )}
    </>
  );
}

installTheme();
await translations.changeLanguage(params.get('lang') ?? 'fr');
// The sheet shows in the till screen, whose texts come with it.
await translations.loadNamespaces(namespacesOf('caisse'));
createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <I18nextProvider i18n={translations.i18n}>
      <LocaleProvider>
        <QueryClientProvider client={new QueryClient()}>
          <ToastProvider>
            <Page />
          </ToastProvider>
        </QueryClientProvider>
      </LocaleProvider>
    </I18nextProvider>
  </StrictMode>,
);
document.body.dataset.ready = 'true';

import { useTranslation } from 'react-i18next';
import { Button, Text, VStack } from '../components';
import { longDay } from '../i18n/dates.ts';
import type { SignatureEvidence } from './signature.api.ts';
import { paperTexts } from './signature-errors.ts';
import { evidenceLine, mayEmail, openableAs, type SignatureSubject } from './signed-documents.ts';
import { useEvidenceActions, useSignedDocuments } from './use-signed-documents.ts';
import './signatures.css';

function EvidenceRow({ row }: { row: SignatureEvidence }) {
  const { t, i18n } = useTranslation();
  const actions = useEvidenceActions(row, t);
  const line = evidenceLine(row, longDay(row.created_at, i18n.language));
  const label = t(`signature.doc_kind_${row.kind}`);
  const opens = openableAs(row);
  const { email } = actions;
  return (
    <div className="tv-signed-documents__row" data-testid={`signed-document-${row.kind}`}>
      <VStack gap="xs">
        <Text weight="medium">{label}</Text>
        <Text size="caption" tone="muted">
          {t(line.key, line.values)}
        </Text>
        {row.pdf_status === 'pending' && (
          <Text size="caption" tone="muted">
            {t('signature.copy_not_ready')}
          </Text>
        )}
        {actions.openError && (
          <Text size="caption" tone="warning">
            {actions.openError}
          </Text>
        )}
        {email.state === 'sent' && <Text size="caption" tone="success">{t(email.duplicate ? 'email.already_sending' : 'email.sent', { recipient: email.recipient })}</Text>}
        {email.state === 'error' && (
          <Text size="caption" tone="warning">
            {email.text}
          </Text>
        )}
      </VStack>
      <div className="tv-signed-documents__actions">
        {opens && (
          <Button size="sm" variant="outline" onClick={() => void actions.open()} testId="signed-document-open">
            {t(opens === 'signed_copy' ? 'signature.print_copy' : paperTexts(row.kind).print)}
          </Button>
        )}
        {mayEmail(row) && (
          <Button size="sm" variant="ghost" disabled={email.state === 'sending'} onClick={() => void actions.send()} label={t('signature.email_copy', { document: label })} testId="signed-document-email">
            {t('email.send_short')}
          </Button>
        )}
      </div>
    </div>
  );
}

/** The signed documents of a record: one evidence a subject, with its copy to open or e-mail. */
export function SignedDocumentsList({ subjects, enabled = true }: { subjects: readonly SignatureSubject[]; enabled?: boolean }) {
  const { t } = useTranslation();
  const { rows, failed } = useSignedDocuments(subjects, enabled);
  const shown = rows.filter((row): row is SignatureEvidence => row !== null);
  if (shown.length === 0 && !failed) return null;
  return (
    <div className="tv-signed-documents" data-testid="signed-documents">
      {shown.map((row) => (
        <EvidenceRow key={row.id} row={row} />
      ))}
      {failed && (
        <Text size="caption" tone="warning">
          {t('signature.list_failed')}
        </Text>
      )}
    </div>
  );
}

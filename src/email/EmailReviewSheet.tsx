import { useEffect, useRef, useState, useSyncExternalStore } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Drawer, Field, HStack, Segmented, Text, TextInput, VStack, useDirtyCloseGuard } from '../components';
import type { EmailSenderHandle } from './document-email-sender.ts';
import { insertToken, substituted } from './draft-text.ts';
import { fetchEmailDraft, type EmailDraft } from './email.api.ts';
import type { EmailTarget } from './email-targets.ts';
import { EmailPreviewFrame } from './EmailPreviewFrame';
import { TextArea } from './TextArea';
import './email.css';

const MESSAGE_ROWS = 8;
const SUBJECT_LIMIT = 200;
const MESSAGE_LIMIT = 4000;
const NARROW = '(max-width: 900px)';

function useNarrow(): boolean {
  return useSyncExternalStore(
    (listener) => {
      const query = window.matchMedia?.(NARROW);
      query?.addEventListener('change', listener);
      return () => query?.removeEventListener('change', listener);
    },
    () => window.matchMedia?.(NARROW).matches ?? false,
  );
}

type DraftState = { kind: 'loading' } | { kind: 'failed' } | { kind: 'ready'; draft: EmailDraft };

/** The draft is read afresh each time the sheet opens: never cached, never retried. */
function useDraft(target: EmailTarget): DraftState {
  const [state, setState] = useState<DraftState>({ kind: 'loading' });
  useEffect(() => {
    let live = true;
    fetchEmailDraft(target).then(
      (draft) => live && setState({ kind: 'ready', draft }),
      () => live && setState({ kind: 'failed' }),
    );
    return () => {
      live = false;
    };
  }, [target.kind, target.id]);
  return state;
}

interface EmailReviewSheetProps {
  target: EmailTarget;
  sender: Pick<EmailSenderHandle, 'submit'>;
  onClose: () => void;
}

/** The e-mail of a quote, invoice, receipt or supplier order, reviewed before it goes. */
export function EmailReviewSheet({ target, sender, onClose }: EmailReviewSheetProps) {
  const draft = useDraft(target);
  if (draft.kind === 'loading') return null;
  return <ReviewSheet target={target} sender={sender} draft={draft.kind === 'ready' ? draft.draft : null} onClose={onClose} />;
}

function ReviewSheet({ target, sender, draft, onClose }: EmailReviewSheetProps & { draft: EmailDraft | null }) {
  const { t } = useTranslation();
  const narrow = useNarrow();
  const editableAddress = target.kind === 'receipt';
  const [address, setAddress] = useState(draft?.to ?? '');
  const [subject, setSubject] = useState(draft?.subject ?? '');
  const [message, setMessage] = useState(draft?.message ?? '');
  const [banner, setBanner] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [view, setView] = useState<'edit' | 'preview'>('edit');
  const messageArea = useRef<HTMLTextAreaElement>(null);
  const caretAfter = useRef<number | null>(null);

  const changed = draft !== null && (subject !== draft.subject || message !== draft.message);
  const guardedClose = useDirtyCloseGuard(() => changed);
  const blockedText = !draft ? t('email.failed') : !draft.to && !editableAddress ? t('email.blocked_no_email') : null;
  const variables = draft?.variables ?? [];
  const number = variables.find((variable) => variable.key === 'number')?.value.trim() ?? '';
  const addressMissing = editableAddress && address.trim() === '';
  const inert = blockedText !== null || addressMissing || busy;

  useEffect(() => {
    if (caretAfter.current === null || !messageArea.current) return;
    messageArea.current.focus();
    messageArea.current.setSelectionRange(caretAfter.current, caretAfter.current);
    caretAfter.current = null;
  }, [message]);

  const edit = (apply: () => void) => {
    apply();
    setBanner(null);
  };
  const insert = (token: string) => {
    const area = messageArea.current;
    const next = insertToken(message, area?.selectionStart ?? message.length, area?.selectionEnd ?? message.length, token);
    caretAfter.current = next.caret;
    edit(() => setMessage(next.text));
  };
  const close = () => {
    if (!busy) guardedClose(onClose);
  };
  const submit = async () => {
    if (inert) return;
    const recipient = editableAddress && address.trim() !== '' ? address.trim() : undefined;
    setBusy(true);
    const refusal = changed ? await sender.submit(recipient, subject, message) : await sender.submit(recipient);
    setBusy(false);
    if (refusal === undefined) onClose();
    else setBanner(refusal);
  };

  const fields = (
    <VStack gap="md">
      {banner && (
        <Callout tone="error" testId="email-sheet-refusal">
          {banner}
        </Callout>
      )}
      <Field label={t('email.sheet.recipient')}>
        <TextInput type="email" value={address} onChange={setAddress} readOnly={!editableAddress} disabled={busy} testId="email-sheet-recipient" />
      </Field>
      <Field label={t('email.sheet.subject')}>
        <TextInput value={subject} onChange={(text) => edit(() => setSubject(text))} maxLength={SUBJECT_LIMIT} disabled={busy || !draft} testId="email-sheet-subject" />
      </Field>
      <Field label={t('email.sheet.message')}>
        <TextArea
          ref={messageArea}
          rows={MESSAGE_ROWS}
          maxLength={MESSAGE_LIMIT}
          value={message}
          onChange={(text) => edit(() => setMessage(text))}
          disabled={busy || !draft}
          testId="email-sheet-message"
        />
      </Field>
      {variables.length > 0 && (
        <VStack gap="xs">
          <Text size="caption" tone="muted">
            {t('email.sheet.insert_variable')}
          </Text>
          <div className="tv-email__chips">
            {variables.map((variable) => (
              <Button
                key={variable.key}
                variant="secondary"
                size="sm"
                disabled={busy}
                // Pressing the chip must not take the caret out of the message first.
                onMouseDown={(event) => event.preventDefault()}
                onClick={() => insert(variable.token)}
                testId={`email-sheet-variable-${variable.key}`}
              >
                {`+ ${t(`email.sheet.variable.${variable.key}`, { defaultValue: variable.key })}`}
              </Button>
            ))}
          </div>
        </VStack>
      )}
      <VStack gap="xs">
        <Text size="caption" tone="muted">
          {t('email.sheet.attachments')}
        </Text>
        <span data-testid="email-sheet-attachment">
          <Text>{t(`email.sheet.attachment.${target.kind}`, { number })}</Text>
        </span>
      </VStack>
    </VStack>
  );

  const serverPreview = !changed && draft?.preview_html ? draft.preview_html : null;
  const preview = (
    <VStack gap="xs">
      <Text size="caption" tone="muted">
        {t('email.sheet.preview')}
      </Text>
      {serverPreview !== null ? (
        <EmailPreviewFrame html={serverPreview} title={t('email.sheet.preview_title')} testId="email-sheet-preview-frame" />
      ) : (
        <div className="tv-email__live-preview" data-testid="email-sheet-live-preview">
          <Text weight="bold">{substituted(subject, variables)}</Text>
          <Text>{substituted(message, variables)}</Text>
        </div>
      )}
    </VStack>
  );

  return (
    <Drawer
      open
      width="lg"
      onClose={close}
      dismissible={!busy}
      title={t(`email.sheet.title.${target.kind}`)}
      testId="email-review-sheet"
      footer={
        <HStack justify="flex-end" gap="sm">
          <Button variant="secondary" disabled={busy} onClick={close} testId="email-sheet-cancel">
            {t('email.sheet.cancel')}
          </Button>
          <Button softDisabled={inert} onClick={() => void submit()} testId="email-sheet-send">
            {changed ? t('email.sheet.send_edited') : t('email.sheet.send_unchanged')}
          </Button>
        </HStack>
      }
    >
      <VStack gap="md">
        {blockedText && (
          <Callout tone="warning" testId="email-sheet-blocked">
            {blockedText}
          </Callout>
        )}
        {narrow && (
          <Segmented
            label={t('email.sheet.view')}
            value={view}
            onChange={setView}
            options={[
              { value: 'edit', label: t('email.sheet.view_edit'), testId: 'email-sheet-view-edit' },
              { value: 'preview', label: t('email.sheet.preview'), testId: 'email-sheet-view-preview' },
            ]}
          />
        )}
        <div className="tv-email__sheet">
          {(!narrow || view === 'edit') && fields}
          {(!narrow || view === 'preview') && preview}
        </div>
      </VStack>
    </Drawer>
  );
}

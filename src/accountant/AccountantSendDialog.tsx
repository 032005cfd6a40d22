import { ACCOUNTANT_MESSAGE_LIMIT } from '@tarvo/caisse-core';
import { useQueryClient } from '@tanstack/react-query';
import { ChevronDown, ChevronRight, FileText } from 'lucide-react';
import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Card, Dialog, DialogActions, Field, HStack, Icon, pushToast, Spinner, Text, VStack } from '../components';
import { EmailPreviewFrame } from '../email/EmailPreviewFrame';
import { TextArea } from '../email/TextArea';
import { codeMatches } from '../errors/code-table';
import { formatFragment } from '../navigation/routes.ts';
import { queryKey } from '../services/query-keys.ts';
import { useViewer } from '../services/session-queries.ts';
import { useSession } from '../services/session.service.ts';
import { sendStaged, type StagedFile } from './accountant.api.ts';
import { fileSizeParts, type AccountantFile } from './accountant-file.ts';
import { sendPhase, type SendPhase } from './send-phase.ts';
import { useAccountantSettings } from './use-accountant-settings.ts';
import { useSendPreview } from './use-send-preview.ts';
import { useStagedFile } from './use-staged-file.ts';

/** The message's counter shows from this length. */
export const COUNTER_FROM = 800;

/** The settings card of the accountant's addresses. */
export const ACCOUNTANT_CARD_FRAGMENT = formatFragment({ screen: 'settings', section: 'accounting', card: 'accountant' });

/** The text of a refused send, by the service's code. */
function sendFailureKey(message: string): string {
  for (const code of ['TRAINING_NO_EMAIL', 'ACCOUNTANT_NO_DELIVERABLE_ADDRESS', 'ACCOUNTANT_MESSAGE_TOO_LONG'] as const) {
    if (codeMatches(message, code, 'prefix')) return `accountant_send.error_${code.toLowerCase()}`;
  }
  return 'accountant_send.send_failed';
}

function FileCard({ file }: { file: StagedFile }) {
  const { t, i18n } = useTranslation();
  const size = fileSizeParts(file.file_size);
  const digits = size.unit === 'B' ? 0 : 1;
  const sizeText = `${new Intl.NumberFormat(i18n.language, { minimumFractionDigits: digits, maximumFractionDigits: digits }).format(size.value)} ${size.unit}`;
  const until = file.link_expires_at ? new Intl.DateTimeFormat(i18n.language, { dateStyle: 'long' }).format(new Date(file.link_expires_at)) : '';
  return (
    <Card tone="subtle" testId="accountant-send-file">
      <HStack gap="sm" align="flex-start">
        <Icon icon={FileText} />
        <VStack gap="xxs">
          <Text weight="semibold">{file.file_name}</Text>
          <Text size="caption" tone="muted">
            {sizeText}
          </Text>
          {file.delivery === 'link' ? (
            <Text size="caption">{t('accountant_send.link_delivery', { date: until })}</Text>
          ) : (
            file.compressed && <Text size="caption">{t('accountant_send.compressed')}</Text>
          )}
        </VStack>
      </HStack>
    </Card>
  );
}

/** Where the owner mends the addresses; others are told who may. */
function AddressFix({ owner, onLeave }: { owner: boolean; onLeave: () => void }) {
  const { t } = useTranslation();
  if (!owner) {
    return (
      <span data-testid="accountant-send-owner-only">
        <Text size="caption" tone="muted">
          {t('accountant_send.owner_only')}
        </Text>
      </span>
    );
  }
  return (
    <HStack>
      <Button
        size="sm"
        variant="outline"
        testId="accountant-send-fix"
        onClick={() => {
          onLeave();
          window.location.hash = ACCOUNTANT_CARD_FRAGMENT;
        }}
      >
        {t('accountant_send.fix_addresses')}
      </Button>
    </HStack>
  );
}

function Preview({ stagedId, message }: { stagedId: string; message: string }) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const preview = useSendPreview(stagedId, message, open);
  return (
    <VStack gap="xs">
      <HStack>
        <Button variant="ghost" size="sm" expanded={open} onClick={() => setOpen((value) => !value)} testId="accountant-send-preview-toggle">
          <Icon icon={open ? ChevronDown : ChevronRight} />
          {t('accountant_send.preview')}
        </Button>
      </HStack>
      {open &&
        (preview.data ? (
          <VStack gap="xs">
            <span data-testid="accountant-send-preview-subject">
              <Text weight="semibold">{preview.data.subject}</Text>
            </span>
            <EmailPreviewFrame html={preview.data.html} title={t('accountant_send.preview_title')} testId="accountant-send-preview-frame" />
          </VStack>
        ) : preview.isError ? (
          <Text size="caption" tone="danger">
            {t('accountant_send.preview_failed')}
          </Text>
        ) : (
          <Spinner size="sm" />
        ))}
    </VStack>
  );
}

function PhaseNotice({ phase, owner, failure, onRetry, onLeave }: { phase: Exclude<SendPhase, 'ready'>; owner: boolean; failure: string | null; onRetry: () => void; onLeave: () => void }) {
  const { t } = useTranslation();
  if (phase === 'preparing') return <Spinner showLabel label={t('accountant_send.preparing')} />;
  if (phase === 'stage_failed') {
    const tooLarge = failure !== null && codeMatches(failure, 'ACCOUNTANT_FILE_TOO_LARGE', 'prefix');
    return (
      <Callout
        tone="error"
        testId="accountant-send-stage-failed"
        action={
          <Button size="sm" variant="outline" onClick={onRetry} testId="accountant-send-retry">
            {t('accountant_send.retry')}
          </Button>
        }
      >
        {t(tooLarge ? 'accountant_send.error_accountant_file_too_large' : 'accountant_send.stage_failed')}
      </Callout>
    );
  }
  return (
    <VStack gap="sm">
      <Callout tone={phase === 'settings_failed' ? 'error' : 'warning'} testId={`accountant-send-${phase}`}>
        {t(`accountant_send.${phase}`)}
      </Callout>
      {phase !== 'settings_failed' && <AddressFix owner={owner} onLeave={onLeave} />}
    </VStack>
  );
}

/** Sends one file to the accountant's addresses that still receive mail. */
export default function AccountantSendDialog({ file, onClose }: { file: AccountantFile; onClose: () => void }) {
  const { t } = useTranslation();
  const client = useQueryClient();
  const { token } = useSession();
  const owner = useViewer()?.role === 'owner';
  const settings = useAccountantSettings();
  const staging = useStagedFile(file);
  const [message, setMessage] = useState('');
  const [sending, setSending] = useState(false);
  const [refusal, setRefusal] = useState<string | null>(null);
  const inFlight = useRef(false);

  const phase = sendPhase({ settings: settings.isError ? 'failed' : (settings.data ?? 'loading'), staged: staging.staged });
  const addresses = settings.data?.addresses ?? [];
  const recipients = addresses.filter((address) => !address.undeliverable).map((address) => address.address);
  const skipped = addresses.filter((address) => address.undeliverable).map((address) => address.address);
  const staged = typeof staging.staged === 'object' ? staging.staged : null;
  const refreshSettings = () => client.invalidateQueries({ queryKey: queryKey('accountantSettings', token) });

  const send = async () => {
    if (inFlight.current || phase !== 'ready' || !staged) return;
    inFlight.current = true;
    setSending(true);
    setRefusal(null);
    try {
      const { sent_to } = await sendStaged(staged.id, message);
      pushToast({ message: t('accountant_send.sent', { addresses: sent_to.join(', ') }), tone: 'positive', testId: 'accountant-send-sent' });
      void refreshSettings();
      onClose();
    } catch (error) {
      const code = error instanceof Error ? error.message : '';
      if (codeMatches(code, 'ACCOUNTANT_NO_DELIVERABLE_ADDRESS', 'prefix')) void refreshSettings();
      setRefusal(sendFailureKey(code));
    } finally {
      inFlight.current = false;
      setSending(false);
    }
  };

  return (
    <Dialog
      open
      width={560}
      title={t('accountant_send.title')}
      onClose={() => !sending && onClose()}
      dismissible={!sending}
      testId="accountant-send-dialog"
      footer={
        <DialogActions
          cancelLabel={t('accountant_send.cancel')}
          onCancel={onClose}
          confirmLabel={sending ? t('accountant_send.sending') : t('accountant_send.send')}
          onConfirm={() => void send()}
          busy={sending}
          confirmDisabled={phase !== 'ready'}
          confirmTestId="accountant-send-submit"
        />
      }
    >
      <VStack gap="md">
        {phase !== 'ready' || !staged ? (
          <PhaseNotice phase={phase === 'ready' ? 'preparing' : phase} owner={owner} failure={staging.failure} onRetry={staging.retry} onLeave={onClose} />
        ) : (
          <>
            <FileCard file={staged} />
            <div data-testid="accountant-send-recipients">
              <VStack gap="xxs">
                <Text size="caption" tone="muted">
                  {t('accountant_send.recipients')}
                </Text>
                <Text>{recipients.join(', ')}</Text>
              </VStack>
            </div>
            {skipped.length > 0 && (
              <VStack gap="xs">
                <Callout tone="warning" testId="accountant-send-skipped">
                  {t('accountant_send.skipped', { addresses: skipped.join(', ') })}
                </Callout>
                <AddressFix owner={owner} onLeave={onClose} />
              </VStack>
            )}
            <Field
              label={t('accountant_send.message')}
              hint={message.length >= COUNTER_FROM ? t('accountant_send.counter', { length: message.length, max: ACCOUNTANT_MESSAGE_LIMIT }) : undefined}
            >
              <TextArea
                value={message}
                rows={4}
                maxLength={ACCOUNTANT_MESSAGE_LIMIT}
                disabled={sending}
                onChange={(text) => {
                  setMessage(text);
                  setRefusal(null);
                }}
                testId="accountant-send-message"
              />
            </Field>
            <Preview stagedId={staged.id} message={message} />
          </>
        )}
        {refusal && (
          <Callout tone="error" testId="accountant-send-refusal">
            {t(refusal)}
          </Callout>
        )}
      </VStack>
    </Dialog>
  );
}

import { useTranslation } from 'react-i18next';
import { Callout, Dialog, DialogActions, Text, VStack } from '../components';
import { formatMoney } from '../money';
import { closureNumberText } from './closure-texts.ts';
import type { ClosurePreview } from './closure-types.ts';

interface Props {
  open: boolean;
  title: string;
  numberKey: string;
  preview: ClosurePreview;
  busy: boolean;
  onCancel: () => void;
  onConfirm: () => void;
}

/** Asks before a closure is sealed: what it will hold, and that it cannot be undone. */
export function CloseConfirmDialog({ open, title, numberKey, preview, busy, onCancel, onConfirm }: Props) {
  const { t } = useTranslation();
  const summary = [
    t(numberKey, { number: closureNumberText(preview.closure_number) }),
    t('journal.detail_ticket_count', { count: preview.ticket_count }),
    formatMoney(preview.net_ttc_cents),
  ].join(' · ');
  return (
    <Dialog
      open={open}
      onClose={onCancel}
      title={title}
      testId="closure-confirm"
      footer={
        <DialogActions
          cancelLabel={t('closures.close_cancel')}
          onCancel={onCancel}
          confirmLabel={t('closures.close_confirm')}
          onConfirm={onConfirm}
          busy={busy}
          confirmTestId="closure-confirm-go"
        />
      }
    >
      <VStack gap="sm">
        <Text weight="semibold">{summary}</Text>
        <Text>{t('journal.z_confirm_body')}</Text>
        {preview.open_session_count > 0 && <Callout tone="warning">{t('journal.z_confirm_open_session', { count: preview.open_session_count })}</Callout>}
      </VStack>
    </Dialog>
  );
}

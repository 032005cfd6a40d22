import { useTranslation } from 'react-i18next';
import { Button, Dialog, HStack, Text, VStack } from '../components';
import type { LeaveGuardStore } from '../navigation/leave-guard.ts';
import { useLeaveGuardState } from './navigation-state';

/** "Leave without saving?": above everything while a guarded leave waits. */
export function LeaveDialog({ guard }: { guard: LeaveGuardStore }) {
  const { t } = useTranslation();
  const { pending, saving } = useLeaveGuardState(guard);
  if (!pending) return null;
  const saveLabel = pending.saveLabel === 'mixed' ? t('unsaved.save') : pending.saveLabel;
  const messageKey = pending.sources.find((source) => source.messageKey)?.messageKey;
  return (
    <Dialog
      open
      layer="unsaved"
      title={t('unsaved.title')}
      onClose={() => guard.cancel()}
      testId="leave-dialog"
      footer={
        <HStack gap="sm" justify="flex-end">
          <Button variant="ghost" onClick={() => guard.cancel()} disabled={saving} testId="leave-stay">
            {t('unsaved.stay')}
          </Button>
          <Button variant="primary" tone="negative" onClick={() => guard.confirm()} disabled={saving} testId="leave-confirm">
            {t('unsaved.leave')}
          </Button>
          {saveLabel && (
            <Button variant="primary" onClick={() => void guard.saveAndLeave()} disabled={saving} testId="leave-save">
              {saveLabel}
            </Button>
          )}
        </HStack>
      }
    >
      <VStack gap="xs">
        <Text>{t(messageKey ?? 'unsaved.message')}</Text>
        {!messageKey && <Text tone="muted">{t('unsaved.details')}</Text>}
      </VStack>
    </Dialog>
  );
}

import { useTranslation } from 'react-i18next';
import { Button, Callout, Dialog, HStack, VStack } from '../components';
import { UpdateContent } from './UpdateContent';
import type { UpdatePromptState } from './use-update-prompt.ts';

/** The update offer over the till; while it installs it cannot be closed. */
export function UpdatePrompt({ prompt }: { prompt: UpdatePromptState }) {
  const { t } = useTranslation();
  const { state, open, later, install, installRefused } = prompt;
  const installing = state.status === 'installing';
  return (
    <Dialog
      open={open}
      width={560}
      title={t(installing ? 'update.installing' : 'update.available_title')}
      onClose={later}
      dismissible={!installing}
      showClose={!installing}
      testId="update-prompt"
      footer={
        installing ? undefined : (
          <HStack justify="flex-end">
            <Button variant="ghost" onClick={later} testId="update-later">
              {t('update.later_button')}
            </Button>
            <Button onClick={install} testId="update-install">
              {t('update.install_button')}
            </Button>
          </HStack>
        )
      }
    >
      <VStack gap="sm">
        <UpdateContent state={state} />
        {installRefused && (
          <Callout tone="warning" testId="update-install-blocked">
            {t('update.install_blocked_ticket')}
          </Callout>
        )}
      </VStack>
    </Dialog>
  );
}

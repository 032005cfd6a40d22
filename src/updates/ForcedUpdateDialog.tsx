import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Dialog, HStack, Spinner, Text, VStack } from '../components';
import { platform, type Setting } from '../platform';
import { UpdateContent } from './UpdateContent';
import { useUpdateController, type ControllerFactory } from './use-update-controller.ts';

const stayOpen = () => {};

/**
 * Over everything while the service refuses this version: it keeps checking (30 s after each
 * check that found nothing or failed) and installs at once on request, whatever the ticket holds.
 */
export function ForcedUpdateDialog({ make, setting = platform.setting }: { make?: ControllerFactory; setting?: Setting }) {
  const { t } = useTranslation();
  const [state, controller] = useUpdateController({ mandatory: true }, make);
  const { status, pending } = state;
  const installing = status === 'installing';
  // What the last finished check gave: a re-check under way still shows why it runs.
  const [lastFailed, setLastFailed] = useState(false);
  if ((status === 'error') !== lastFailed && (status === 'error' || status === 'up_to_date' || status === 'available')) setLastFailed(status === 'error');
  const footer =
    setting === 'mobile' || installing ? undefined : pending ? (
      <HStack justify="flex-end">
        <Button onClick={() => void controller.install()} testId="forced-update-install">
          {t('update.required_install')}
        </Button>
      </HStack>
    ) : (
      <HStack justify="flex-end">
        <Button variant="secondary" onClick={() => void controller.check()} disabled={status === 'checking'} testId="forced-update-retry">
          {t('update.required_retry')}
        </Button>
      </HStack>
    );
  return (
    <Dialog
      open
      layer="forcedUpdate"
      width={560}
      title={t(installing ? 'update.installing' : 'update.required_title')}
      onClose={stayOpen}
      dismissible={false}
      testId="forced-update"
      footer={footer}
    >
      {setting === 'mobile' ? (
        <Text>{t('update.required_store')}</Text>
      ) : (
        <VStack gap="sm">
          {!installing && <Text>{t('update.required_message')}</Text>}
          {pending || installing ? (
            <UpdateContent state={state} />
          ) : (
            <HStack gap="sm" align="center">
              <Spinner size="sm" />
              <span data-testid="forced-update-waiting">
                <Text tone="muted">{t(lastFailed ? 'update.required_offline' : 'update.required_publishing')}</Text>
              </span>
            </HStack>
          )}
        </VStack>
      )}
    </Dialog>
  );
}

import { useQuery } from '@tanstack/react-query';
import { useEffect, useSyncExternalStore } from 'react';
import { useTranslation } from 'react-i18next';
import { Badge, Button, Callout, Card, HStack, Text, VStack } from '../components';
import { tillCalm } from '../boot/calm-state.ts';
import { platform, type Setting } from '../platform';
import { useEstablishmentProfile } from '../services/session-queries.ts';
import { buildId, stagingChannel } from './build-info.ts';
import { installRunning } from './install-running.ts';
import { releaseHistoryQuery } from './release-history.service.ts';
import { HistoryEntry, InstallProgressView } from './UpdateContent';
import { useUpdateController, type ControllerFactory } from './use-update-controller.ts';

interface UpdatesSectionProps {
  make?: ControllerFactory;
  setting?: Setting;
}

/** The settings' Updates page: what is installed, a check on request, the install, the published versions. */
export function UpdatesSection({ make, setting = platform.setting }: UpdatesSectionProps = {}) {
  const { t } = useTranslation();
  const [state, controller] = useUpdateController({}, make);
  const { profile } = useEstablishmentProfile();
  const calm = useSyncExternalStore(tillCalm.subscribe, tillCalm.get);
  const { status, pending, progress, installedVersion } = state;
  const installing = status === 'installing';
  const refused = !calm.ticketCalm || calm.tillBusy;

  useEffect(() => {
    if (!installing) return;
    installRunning.set(true);
    return () => installRunning.set(false);
  }, [installing]);

  return (
    <VStack gap="md">
      <Card>
        <VStack gap="sm">
          <HStack gap="sm" align="center" wrap>
            <Text weight="semibold">{t('update.section_name')}</Text>
            {stagingChannel && (
              <Badge tone="warning" testId="update-staging">
                {t('update.staging_badge')}
              </Badge>
            )}
          </HStack>
          <dl className="tv-update-facts">
            <dt>{t('update.installed_label')}</dt>
            <dd data-testid="update-installed-version">
              {installedVersion ?? '…'} · {t('update.build_label', { build: buildId })}
            </dd>
            {profile?.licence_number && (
              <>
                <dt>{t('update.licence_label')}</dt>
                <dd data-testid="update-licence">{profile.licence_number}</dd>
              </>
            )}
          </dl>
          {setting === 'mobile' ? (
            <Text tone="muted">{t('update.store_managed')}</Text>
          ) : (
            <VStack gap="sm">
              <HStack>
                <Button variant="secondary" onClick={() => void controller.check()} disabled={status === 'checking' || installing} testId="update-check">
                  {t(status === 'checking' ? 'update.checking' : 'update.check_button')}
                </Button>
              </HStack>
              {status === 'up_to_date' && (
                <Callout tone="positive" testId="update-up-to-date">
                  {t('update.up_to_date')}
                </Callout>
              )}
              {status === 'error' && (
                <Callout tone="error" testId="update-check-error">
                  {t(pending ? 'update.install_error' : 'update.check_error')}
                </Callout>
              )}
              {installing && <InstallProgressView progress={progress} />}
              {pending && !installing && (
                <VStack gap="xs">
                  <Text>{t('update.available_message', { version: pending.version, current: pending.currentVersion })}</Text>
                  <HStack>
                    <Button
                      onClick={() => {
                        if (!refused) void controller.install();
                      }}
                      softDisabled={refused}
                      testId="update-page-install"
                    >
                      {t('update.install_button')}
                    </Button>
                  </HStack>
                  {refused && <Text tone="muted">{t('update.install_blocked_ticket')}</Text>}
                </VStack>
              )}
            </VStack>
          )}
        </VStack>
      </Card>
      <ReleaseHistory />
    </VStack>
  );
}

function ReleaseHistory() {
  const { t } = useTranslation();
  const history = useQuery(releaseHistoryQuery());
  if (!history.data || history.data.length === 0) return null;
  return (
    <Card>
      <div data-testid="update-history">
        <VStack gap="sm">
          <Text weight="semibold">{t('update.history_label')}</Text>
          {history.data.map((entry) => (
            <HistoryEntry key={entry.version} entry={entry} startsOpen />
          ))}
        </VStack>
      </div>
    </Card>
  );
}

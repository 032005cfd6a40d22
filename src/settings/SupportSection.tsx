import { useSyncExternalStore } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Card, Callout, HStack, pushToast, Text, VStack } from '../components';
import { diagnostics } from '../services/diagnostics.service.ts';

/** The till's own log for support: what it keeps, copied on request, cleared on request. */
export function SupportSection() {
  const { t } = useTranslation();
  const entries = useSyncExternalStore(diagnostics.subscribe, diagnostics.entries);
  const copy = () =>
    navigator.clipboard.writeText(diagnostics.reportText()).then(
      () => pushToast({ message: t('settings.diagnostics_copied'), tone: 'positive' }),
      () => pushToast({ message: t('settings.diagnostics_copy_failed'), tone: 'error' }),
    );
  return (
    <Card>
      <VStack gap="sm">
        <Text weight="semibold">{t('settings.diagnostics_title')}</Text>
        <Callout tone="info">{t('settings.diagnostics_privacy')}</Callout>
        <Text tone="muted">{t('settings.diagnostics_entries', { count: entries.length })}</Text>
        <HStack gap="sm">
          <Button variant="secondary" onClick={() => void copy()} testId="diagnostics-copy">
            {t('settings.diagnostics_copy')}
          </Button>
          <Button variant="ghost" onClick={() => diagnostics.clear()} disabled={entries.length === 0} testId="diagnostics-clear">
            {t('settings.diagnostics_clear')}
          </Button>
        </HStack>
      </VStack>
    </Card>
  );
}

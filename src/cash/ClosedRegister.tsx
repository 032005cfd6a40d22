import { useTranslation } from 'react-i18next';
import { Button, Callout, Card, Text, VStack } from '../components';
import { useCurrentSessionRefetch } from './cash.api.ts';
import { useCashDialogs } from './CashDialogs';
import type { SessionLookup } from './session-model.ts';

/**
 * What the till shows in place of the ticket while it has no open drawer: the open action when
 * the lookup says none, the lookup failure (with a retry) when it could not tell.
 */
export function ClosedRegister({ lookup }: { lookup: Extract<SessionLookup, { state: 'none' | 'unknown' }> }) {
  const { t } = useTranslation();
  const dialogs = useCashDialogs();
  const retry = useCurrentSessionRefetch();
  if (lookup.state === 'unknown') {
    return (
      <Callout tone="error" testId="session-lookup-failed" action={<Button variant="link" onClick={() => void retry()} testId="session-lookup-retry">{t('session.retry')}</Button>}>
        {t('session.lookup_failed')}
      </Callout>
    );
  }
  return (
    <Card testId="closed-register">
      <VStack gap="sm">
        <Text size="section" weight="semibold">
          {t('session.closed_title')}
        </Text>
        <Text tone="muted">{t('session.closed_body')}</Text>
        <Button onClick={dialogs.openDrawer} testId="closed-register-open">
          {t('session.open_title')}
        </Button>
      </VStack>
    </Card>
  );
}

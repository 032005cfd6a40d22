import { useTranslation } from 'react-i18next';
import { Badge, Button, Callout, Card, HStack, Spinner, Text, VStack } from '../../components';
import { openExternal } from '../../documents/document.service.ts';
import { configureLocation, onboardingLink, testConnection, useAccountStatus, useTerminalConfiguration, type AccountStatus, type TerminalConfiguration } from './stripe-settings.api.ts';
import { stepsDone, terminalSteps } from './stripe-steps.ts';
import { PayoutsCard } from './PayoutsCard';
import { ReadersCard } from './ReadersCard';
import { useSettingsAction } from './use-settings-action.ts';

/** The card terminal's setup: the payment account, its location, the readers, and the account's payouts. */
export function StripeSection() {
  const { t } = useTranslation();
  const configuration = useTerminalConfiguration();
  const status = useAccountStatus();
  if (configuration.isPending || status.isPending) return <Spinner />;
  if (configuration.isError) return <Callout tone="error">{t('stripe.settings_load_failed')}</Callout>;
  const account = status.data ?? null;
  return (
    <div data-testid="stripe-settings">
      <VStack gap="md">
        <StepsCard configuration={configuration.data} status={account} />
        <AccountCard configuration={configuration.data} status={account} />
        <ReadersCard configuration={configuration.data} />
        {account?.details_submitted && <PayoutsCard />}
      </VStack>
    </div>
  );
}

function StepsCard({ configuration, status }: { configuration: TerminalConfiguration; status: AccountStatus | null }) {
  const { t } = useTranslation();
  const steps = terminalSteps(configuration, status);
  return (
    <Card testId="stripe-steps">
      <VStack gap="sm">
        <Text weight="semibold">{t('stripe.steps_title', { done: stepsDone(steps), total: steps.length })}</Text>
        {steps.map((step) => (
          <HStack key={step.id} justify="space-between">
            <Text>{t(`stripe.step_${step.id}`)}</Text>
            <Badge tone={step.done ? 'success' : 'neutral'} testId={`stripe-step-${step.id}`}>
              {t(step.done ? 'stripe.step_done' : 'stripe.step_todo')}
            </Badge>
          </HStack>
        ))}
      </VStack>
    </Card>
  );
}

function AccountCard({ configuration, status }: { configuration: TerminalConfiguration; status: AccountStatus | null }) {
  const { t } = useTranslation();
  const { busy, run } = useSettingsAction();
  const openOnboarding = () =>
    run(async () => {
      const { url } = await onboardingLink();
      await openExternal(url);
    }, t('stripe.onboarding_opened'));
  const notes = status?.linked
    ? [
        t(status.charges_enabled ? 'stripe.account_charges_enabled' : 'stripe.account_charges_disabled'),
        ...(status.details_submitted ? [] : [t('stripe.account_details_missing')]),
        ...(status.billing_customer_missing ? [t('stripe.account_billing_missing')] : []),
      ]
    : [t('stripe.account_not_linked')];
  return (
    <Card testId="stripe-account">
      <VStack gap="sm">
        <Text weight="semibold">{t('stripe.account_title')}</Text>
        {status?.account_id && (
          <Text size="caption" tone="muted">
            {status.account_id}
          </Text>
        )}
        {notes.map((note) => (
          <Text key={note}>{note}</Text>
        ))}
        <HStack gap="sm" wrap>
          {!status?.details_submitted && (
            <Button disabled={busy} onClick={() => void openOnboarding()} testId="stripe-onboarding">
              {t('stripe.onboarding_open')}
            </Button>
          )}
          {status?.linked && (
            <Button variant="secondary" disabled={busy} onClick={() => void run(testConnection, t('stripe.connection_ok'))} testId="stripe-test-connection">
              {t('stripe.test_connection')}
            </Button>
          )}
          {status?.linked && configuration.location === null && (
            <Button variant="secondary" disabled={busy || !configuration.shop_address.complete} onClick={() => void run(configureLocation)} testId="stripe-location">
              {t('stripe.location_configure')}
            </Button>
          )}
        </HStack>
        {!configuration.shop_address.complete && <Callout tone="warning">{t('stripe.address_required')}</Callout>}
      </VStack>
    </Card>
  );
}

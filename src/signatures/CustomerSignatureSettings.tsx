import { useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Callout, Card, HStack, Spinner, Switch, Text, VStack } from '../components';
import { useSaveBlock } from '../settings/page-save';
import { queryKey } from '../services/query-keys.ts';
import { useSession } from '../services/session.service.ts';
import { putCustomerSignatureSettings } from './signature.api.ts';
import { useCustomerSignatureSettings } from './signature-settings.ts';

/** The shop's switch for on-screen signatures: a draft until the page's save bar saves it; the reply goes to the cache. */
export function CustomerSignatureSettings() {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const { token } = useSession();
  const settings = useCustomerSignatureSettings();
  const [draft, setDraft] = useState<boolean | null>(null);
  const [saveFailed, setSaveFailed] = useState(false);
  const stored = settings.data?.customer_signature_enabled;
  const shown = draft ?? stored ?? false;

  async function save(): Promise<boolean> {
    if (draft === null) return true;
    setSaveFailed(false);
    try {
      const reply = await putCustomerSignatureSettings({ customer_signature_enabled: draft });
      queryClient.setQueryData(queryKey('customerSignatureSettings', token), reply);
      setDraft(null);
      return true;
    } catch {
      setSaveFailed(true);
      return false;
    }
  }
  useSaveBlock('customer-signature', 2, { dirty: draft !== null, blocked: false, save, discard: () => setDraft(null) });

  return (
    <div data-save-section="customer-signature">
      <Card testId="customer-signature-settings">
        <VStack gap="sm">
          <Text size="section" weight="semibold">
            {t('signature.settings_title')}
          </Text>
          {settings.isPending ? (
            <Spinner />
          ) : settings.isError ? (
            <Callout tone="error">{t('signature.settings_load_failed')}</Callout>
          ) : (
            <>
              <HStack justify="space-between" align="center" gap="md">
                <VStack gap="xs">
                  <Text weight="semibold">{t('signature.settings_switch')}</Text>
                  <Text size="caption" tone="muted">
                    {t('signature.settings_hint')}
                  </Text>
                </VStack>
                <Switch checked={shown} onChange={(on) => setDraft(on === stored ? null : on)} label={t('signature.settings_switch')} testId="customer-signature-switch" />
              </HStack>
              {saveFailed && <Callout tone="error">{t('signature.settings_save_failed')}</Callout>}
            </>
          )}
        </VStack>
      </Card>
    </div>
  );
}

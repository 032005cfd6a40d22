import { useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, ConfirmDialog, Spinner, Text, VStack } from '../components';
import { isShopLocked } from '../errors/shared-errors.ts';
import { formatMoney, formatMoneyWithoutSymbol, parseMoney } from '../money';
import { openSession, refreshAfterSessionChange, useOpeningReference } from './cash.api.ts';
import { CashCountField } from './CashCountField';
import { sessionErrorKey } from './session-errors.ts';
import { openingDifference } from './session-model.ts';

/** Opens this till's drawer with its counted float, prefilled with the reference the shop keeps. */
export function OpenSessionDialog({ onClose }: { onClose: () => void }) {
  const { t } = useTranslation();
  const client = useQueryClient();
  const reference = useOpeningReference(true);
  const [typed, setTyped] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<{ key: string; locked: boolean } | null>(null);

  const prefill = reference.data?.reference_cents != null ? formatMoneyWithoutSymbol(reference.data.reference_cents) : '';
  const text = typed ?? prefill;
  const parsed = parseMoney(text);
  const floatCents = parsed.kind === 'amount' ? parsed.cents : null;
  const difference = openingDifference(floatCents, reference.data);
  const canOpen = !busy && !reference.isPending && floatCents !== null && failure?.locked !== true;

  const submit = () => {
    if (!canOpen) return;
    setBusy(true);
    setFailure(null);
    openSession(floatCents)
      .then(async () => {
        await refreshAfterSessionChange(client);
        onClose();
      })
      .catch((error: unknown) => setFailure({ key: sessionErrorKey(error), locked: isShopLocked(error) }))
      .finally(() => setBusy(false));
  };

  return (
    <ConfirmDialog
      onClose={onClose}
      title={t('session.open_title')}
      testId="open-session"
      cancelLabel={t('session.cancel')}
      confirmLabel={t('session.open_action')}
      onConfirm={submit}
      busy={busy}
      confirmDisabled={!canOpen}
      confirmTestId="open-session-confirm"
    >
      <VStack gap="md">
        {reference.isPending && <Spinner />}
        {reference.isError && (
          <Callout tone="warning" action={<Button variant="link" onClick={() => void reference.refetch()}>{t('session.retry')}</Button>}>
            {t('session.reference_unreadable')}
          </Callout>
        )}
        <CashCountField label={t('session.float_label')} value={text} onChange={setTyped} onEnter={submit} input={parsed} testId="open-session-float" autoFocus />
        {difference && (
          <span data-testid="open-session-difference">
            <Text size="caption" tone="warning">
              {t(difference.direction === 'less' ? 'session.float_less' : 'session.float_more', {
                amount: formatMoney(difference.cents),
                against: t(difference.against === 'setting' ? 'session.against_setting' : 'session.against_left'),
              })}
            </Text>
          </span>
        )}
        {failure && <Callout tone="error">{t(failure.key)}</Callout>}
      </VStack>
    </ConfirmDialog>
  );
}

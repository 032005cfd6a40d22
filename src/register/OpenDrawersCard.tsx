import { useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Card, ConfirmDialog, pushToast, Text, VStack } from '../components';
import { refreshAfterSessionChange } from '../cash/cash.api.ts';
import { longDay } from '../i18n/dates.ts';
import { formatMoney, MoneyField, parseMoney } from '../money';
import { closableDrawers, type OpenDrawer } from './fleet.logic.ts';
import { actionErrorKey, closeOpenDrawer } from './register-settings.logic.ts';
import './fleet.css';

/** Drawers left open on other registers, closed from here with the amount the owner declares. */
export function OpenDrawersCard({ drawers }: { drawers: readonly OpenDrawer[] }) {
  const { t } = useTranslation();
  const closable = closableDrawers(drawers);
  const [closing, setClosing] = useState<OpenDrawer | null>(null);
  if (closable.length === 0) return null;
  return (
    <Card testId="open-drawers">
      <VStack gap="sm">
        <Text weight="semibold">{t('register.open_drawers_title')}</Text>
        <ul className="tv-fleet">
          {closable.map((drawer) => (
            <li key={drawer.session_id} className="tv-fleet__row" data-testid="open-drawer-row">
              <VStack gap="xs">
                <Text weight="semibold">{drawer.terminal_label}</Text>
                <Text size="caption" tone="muted">
                  {t('register.open_drawer_line', { name: drawer.opened_by_name, amount: formatMoney(drawer.expected_cash_cents) })}
                </Text>
              </VStack>
              <Button variant="secondary" size="sm" onClick={() => setClosing(drawer)} testId="open-drawer-close">
                {t('register.open_drawer_close')}
              </Button>
            </li>
          ))}
        </ul>
      </VStack>
      {closing && <CloseDrawerDialog drawer={closing} onClose={() => setClosing(null)} />}
    </Card>
  );
}

function CloseDrawerDialog({ drawer, onClose }: { drawer: OpenDrawer; onClose: () => void }) {
  const { t, i18n } = useTranslation();
  const client = useQueryClient();
  const [typed, setTyped] = useState('');
  const [busy, setBusy] = useState(false);
  const [invalid, setInvalid] = useState<string | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  // Set once the service said the drawer was opened on an earlier day; the next press confirms.
  const [stale, setStale] = useState<{ since: string | null } | null>(null);
  const counted = parseMoney(typed);

  const submit = () => {
    if (busy || counted.kind === 'refused') return;
    setBusy(true);
    setInvalid(null);
    setFailure(null);
    closeOpenDrawer(drawer.terminal_id, typed, stale !== null)
      .then(async (outcome) => {
        if (!outcome.ok) return 'key' in outcome ? setInvalid(t(outcome.key)) : setStale({ since: outcome.staleSince });
        await refreshAfterSessionChange(client);
        pushToast({ message: t('register.open_drawer_closed', { label: drawer.terminal_label }), tone: 'positive' });
        onClose();
      })
      .catch((error: unknown) => setFailure(t(actionErrorKey(error))))
      .finally(() => setBusy(false));
  };

  return (
    <ConfirmDialog
      onClose={onClose}
      title={t('register.open_drawer_close_title', { label: drawer.terminal_label })}
      testId="close-drawer"
      cancelLabel={t('register.cancel')}
      confirmLabel={t('register.open_drawer_close')}
      onConfirm={submit}
      busy={busy}
      confirmDisabled={counted.kind === 'refused'}
      confirmTestId="close-drawer-confirm"
    >
      <VStack gap="sm">
        <Text>{t('register.open_drawer_expected', { amount: formatMoney(drawer.expected_cash_cents) })}</Text>
        <MoneyField label={t('register.counted_label')} value={typed} onChange={setTyped} input={counted} error={invalid} onEnter={submit} autoFocus testId="close-drawer-counted" />
        <Text size="caption" tone="muted">
          {t('register.open_drawer_close_details')}
        </Text>
        {stale && (
          <Callout tone="warning" testId="close-drawer-stale">
            <Text weight="semibold">{t('session.stale_confirm_title')}</Text>
            {stale.since && <Text>{t('session.stale_confirm_body', { date: longDay(stale.since, i18n.language) })}</Text>}
            <Text tone="muted">{t('session.stale_confirm_variance')}</Text>
          </Callout>
        )}
        {failure && <Callout tone="error">{failure}</Callout>}
      </VStack>
    </ConfirmDialog>
  );
}

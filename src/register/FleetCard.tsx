import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Badge, Button, Callout, Card, HStack, SettingRow, Spinner, Text, VStack } from '../components';
import { useSession } from '../services/session.service.ts';
import { ClaimCodeNotice, type IssuedClaim } from './ClaimCodeNotice';
import { RegisterConfirmDialog, type Confirmation } from './RegisterConfirmDialog';
import { fleetQuery, fleetRows, type FleetRow, type OpenDrawer } from './fleet.logic.ts';
import { useLastSeenText } from './LastSeenText';
import { RegisterLabelField } from './RegisterLabelField';
import { actionErrorKey, endResidence, issueClaimCode, retireRegister, unlockKeypad } from './register-settings.logic.ts';
import './fleet.css';

interface FleetCardProps {
  thisRegisterId: string | null;
  drawers: readonly OpenDrawer[];
}

/** The owner's registers: their state, their keypads and residents, claim codes to add or move one. */
export function FleetCard({ thisRegisterId, drawers }: FleetCardProps) {
  const { t, i18n } = useTranslation();
  const { token } = useSession();
  const client = useQueryClient();
  const seenText = useLastSeenText();
  const fleet = useQuery(fleetQuery(token));
  const [confirmation, setConfirmation] = useState<Confirmation | null>(null);
  const [claim, setClaim] = useState<IssuedClaim | null>(null);
  const [busy, setBusy] = useState(false);
  const [problem, setProblem] = useState<{ registerId: string | null; key: string } | null>(null);

  const refetch = () => Promise.all([client.invalidateQueries({ queryKey: ['registers'] }), client.invalidateQueries({ queryKey: ['my-register'] })]);
  const act = (registerId: string | null, action: () => Promise<unknown>) => {
    setBusy(true);
    setProblem(null);
    action()
      .catch((failure: unknown) => setProblem({ registerId, key: actionErrorKey(failure) }))
      .finally(() => setBusy(false));
  };
  const mint = (row: FleetRow | null) =>
    act(row?.register.id ?? null, async () => {
      const issued = await issueClaimCode(row?.register.id);
      setClaim({ ...issued, movingLabel: row?.register.label ?? null });
    });
  const askRetire = (row: FleetRow) => {
    if (row.drawerOpen) return setProblem({ registerId: row.register.id, key: 'register.retire_blocked_open_drawer' });
    setConfirmation({
      title: t('register.retire_confirm_title', { label: row.register.label }),
      message: t('register.retire_confirm_message'),
      confirmLabel: t('register.retire'),
      run: async () => {
        await retireRegister(
          row.register.id,
          drawers.map((drawer) => drawer.terminal_id),
        );
        await refetch();
      },
    });
  };
  const askEndResidence = (row: FleetRow) =>
    setConfirmation({
      title: t('register.resident_end_confirm_title', { name: row.register.resident?.name ?? '' }),
      message: t('register.resident_end_confirm_message'),
      confirmLabel: t('register.resident_end'),
      run: async () => {
        await endResidence(row.register.id, row.thisMachine);
        await refetch();
      },
    });

  const time = (at: Date) => new Intl.DateTimeFormat(i18n.language, { hour: '2-digit', minute: '2-digit' }).format(at);
  const rows = fleet.data ? fleetRows(fleet.data.registers, thisRegisterId, drawers, new Date()) : [];

  return (
    <Card testId="register-fleet">
      <VStack gap="md">
        <SettingRow label={t('register.fleet_title')} hint={t('register.fleet_hint')}>
          <Button variant="outline" disabled={busy} onClick={() => mint(null)} testId="register-mint-new">
            {t('register.mint_new')}
          </Button>
        </SettingRow>
        {claim && <ClaimCodeNotice claim={claim} onDone={() => setClaim(null)} />}
        {problem?.registerId === null && <Callout tone="error">{t(problem.key)}</Callout>}
        {fleet.isPending && <Spinner label={t('register.fleet_loading')} showLabel />}
        {fleet.isError && <Callout tone="error">{t(actionErrorKey(fleet.error))}</Callout>}
        <ul className="tv-fleet">
          {rows.map((row) => (
            <li key={row.register.id} className="tv-fleet__row" data-testid="fleet-row" data-retired={!row.active || undefined}>
              <div className="tv-fleet__name">
                {row.active ? (
                  <RegisterLabelField register={row.register} testId="fleet-label" />
                ) : (
                  <Text weight="semibold">{row.register.label}</Text>
                )}
                <HStack gap="xs" wrap>
                  {row.thisMachine && <Badge tone="brand">{t('register.row_this_machine')}</Badge>}
                  {!row.active && <Badge>{t('register.row_retired')}</Badge>}
                  {row.drawerOpen && <Badge tone="warning">{t('register.row_open_drawer')}</Badge>}
                  {row.keypadLockedUntil && (
                    <Badge tone="danger" testId="fleet-keypad-locked">
                      {t('register.row_keypad_locked')} · {t('register.keypad_locked_until', { time: time(row.keypadLockedUntil) })}
                    </Badge>
                  )}
                  <Text size="caption" tone="muted">
                    {seenText(row.register.last_seen_at, row.register.live)}
                  </Text>
                </HStack>
                {row.canEndResidence && (
                  <HStack gap="xs">
                    <Text size="caption" tone="muted">
                      {t('register.resident_label')}
                    </Text>
                    <Text size="caption" weight="semibold">
                      {row.register.resident?.name}
                    </Text>
                    <Button variant="link" size="xs" disabled={busy} onClick={() => askEndResidence(row)} testId="fleet-resident-end">
                      {t('register.resident_end')}
                    </Button>
                  </HStack>
                )}
                {problem?.registerId === row.register.id && <Callout tone="error">{t(problem.key)}</Callout>}
              </div>
              {row.active && (
                <HStack gap="xs" justify="flex-end" wrap>
                  {row.canUnlock && (
                    <Button variant="secondary" size="sm" disabled={busy} onClick={() => act(row.register.id, () => unlockKeypad(row.register.id).then(refetch))} testId="fleet-unlock">
                      {t('register.unlock')}
                    </Button>
                  )}
                  <Button variant="ghost" size="sm" disabled={busy} onClick={() => mint(row)} testId="fleet-move">
                    {t('register.move')}
                  </Button>
                  <Button variant="ghost" tone="negative" size="sm" disabled={busy} onClick={() => askRetire(row)} testId="fleet-retire">
                    {t('register.retire')}
                  </Button>
                </HStack>
              )}
            </li>
          ))}
        </ul>
      </VStack>
      <RegisterConfirmDialog confirmation={confirmation} onClose={() => setConfirmation(null)} />
    </Card>
  );
}

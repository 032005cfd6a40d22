import { useEffect, useState, useSyncExternalStore } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Card, Dialog, DialogActions, HStack, Switch, Text, VStack } from '../../components';
import { localDisplaySettings as storedLocalSettings, useLocalDisplaySettings, type LocalDisplaySettingsStore } from '../windows/local-display-settings.ts';
import { lanCommands, type LanCommands } from './lan-commands.ts';
import { devicesMessages, type DevicesMessage } from './lan-devices.logic.ts';
import { lanDisplaySettings, type LanSettingsStore } from './lan-settings.ts';
import { lanState, type LanState } from './lan-state.ts';
import { PairingPanel } from './PairingPanel';
import '../settings/display-settings.css';

export const DEVICES_POLL_MS = 3000;

const useShared = <T,>(value: { subscribe(listener: () => void): () => void; get(): T }) => useSyncExternalStore(value.subscribe, value.get);

/** The customer display on the shop's WiFi devices: the switch, how the server fares, pairing and disconnecting. */
export function LanDevicesSection({
  commands = lanCommands,
  state = lanState,
  settings = lanDisplaySettings,
  localSettings = storedLocalSettings,
}: { commands?: LanCommands; state?: LanState; settings?: LanSettingsStore; localSettings?: LocalDisplaySettingsStore }) {
  const { t } = useTranslation();
  const { tablets } = useLocalDisplaySettings(localSettings);
  const status = useShared(state.status);
  const startFailure = useShared(state.startFailure);
  const addressChanged = useShared(state.addressChanged);
  const [switchedOn, setSwitchedOn] = useState(false);
  const [pairing, setPairing] = useState(false);
  const [confirming, setConfirming] = useState(false);

  useEffect(() => {
    if (!tablets) return;
    void commands.status();
    const timer = setInterval(() => void commands.status(), DEVICES_POLL_MS);
    return () => clearInterval(timer);
  }, [tablets, commands]);

  const toggle = (on: boolean) => {
    localSettings.save({ ...localSettings.get(), tablets: on });
    setSwitchedOn(on);
    if (!on) state.addressChanged.set(false);
  };
  const messages = devicesMessages({ tablets, switchedOnThisVisit: switchedOn, status, startFailure, addressChanged });

  return (
    <Card testId="lan-devices">
      <VStack gap="md">
        <HStack justify="space-between" gap="md">
          <VStack gap="xs">
            <Text weight="semibold">{t('displaySettings.devices_label')}</Text>
            <Text size="caption" tone="muted">
              {t('displaySettings.devices_description')} {t('displaySettings.devices_applies_now')}
            </Text>
          </VStack>
          <Switch checked={tablets} onChange={toggle} label={t('displaySettings.devices_label')} testId="lan-devices-switch" />
        </HStack>
        {messages.map((message) => (
          <DevicesLine
            key={message.kind}
            message={message}
            onRetry={() => void commands.start()}
            onPair={() => {
              state.addressChanged.set(false);
              setPairing(true);
            }}
            onDisconnectAll={() => setConfirming(true)}
          />
        ))}
      </VStack>
      {pairing && <PairingPanel onClose={() => setPairing(false)} commands={commands} state={state} settings={settings} />}
      <Dialog
        open={confirming}
        onClose={() => setConfirming(false)}
        title={t('displaySettings.devices_disconnect_title')}
        testId="lan-disconnect-confirm"
        footer={
          <DialogActions
            cancelLabel={t('displaySettings.devices_disconnect_cancel')}
            onCancel={() => setConfirming(false)}
            confirmLabel={t('displaySettings.devices_disconnect_confirm')}
            onConfirm={() => {
              settings.regenerateSecret();
              setConfirming(false);
            }}
            tone="negative"
            confirmTestId="lan-disconnect-confirm-ok"
          />
        }
      >
        <Text as="p">{t('displaySettings.devices_disconnect_message')}</Text>
      </Dialog>
    </Card>
  );
}

function DevicesLine({ message, onRetry, onPair, onDisconnectAll }: { message: DevicesMessage; onRetry(): void; onPair(): void; onDisconnectAll(): void }) {
  const { t } = useTranslation();
  const testId = `lan-devices-${message.kind.replace('_', '-')}`;
  switch (message.kind) {
    case 'firewall_hint':
      return <Callout testId={testId}>{t('displaySettings.devices_firewall_hint')}</Callout>;
    case 'address_changed':
      return (
        <Callout tone="warning" testId={testId}>
          {t('displaySettings.devices_address_changed')}
        </Callout>
      );
    case 'start_failed':
      return (
        <Callout
          tone="error"
          testId={testId}
          action={
            <Button variant="secondary" size="sm" onClick={onRetry} testId="lan-devices-retry">
              {t('displaySettings.devices_retry')}
            </Button>
          }
        >
          {t(message.reason === 'bind' ? 'displaySettings.devices_bind_failed' : 'displaySettings.devices_start_failed')}
        </Callout>
      );
    case 'starting':
      return (
        <div data-testid={testId}>
          <Text tone="muted">{t('displaySettings.devices_starting')}</Text>
        </div>
      );
    case 'no_address':
    case 'not_private':
      return (
        <Callout tone="warning" testId={testId}>
          {t(`displaySettings.devices_${message.kind}`)}
        </Callout>
      );
    case 'running':
      return (
        <HStack justify="space-between" gap="md" wrap>
          <span data-testid="lan-devices-count">
            <Text weight="semibold">
              {message.count === 0 ? t('displaySettings.devices_connected_none') : t('displaySettings.devices_connected', { count: message.count })}
            </Text>
          </span>
          <HStack gap="sm">
            <Button variant="link" onClick={onDisconnectAll} testId="lan-devices-disconnect-all">
              {t('displaySettings.devices_disconnect_all')}
            </Button>
            <Button onClick={onPair} disabled={!message.canPair} testId="lan-devices-pair">
              {t('displaySettings.devices_pair')}
            </Button>
          </HStack>
        </HStack>
      );
  }
}

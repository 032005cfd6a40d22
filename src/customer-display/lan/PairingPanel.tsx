import { useState, useSyncExternalStore } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Dialog, HStack, Text, VStack } from '../../components';
import { QrCode } from '../screens/QrCode';
import { lanCommands, type LanCommands } from './lan-commands.ts';
import { countdownOf, displayAddressOf, pairingLinkOf, pairingStatusLines } from './lan-devices.logic.ts';
import { lanDisplaySettings, type LanSettingsStore } from './lan-settings.ts';
import { lanState, type LanState } from './lan-state.ts';
import { usePairing } from './use-pairing.ts';

interface PairingPanelProps {
  onClose(): void;
  commands?: LanCommands;
  state?: LanState;
  settings?: LanSettingsStore;
  clock?: () => number;
}

/** How a device joins: the link with the key as a QR code, or the address and a six-digit code. */
export function PairingPanel({ onClose, commands = lanCommands, state = lanState, settings = lanDisplaySettings, clock }: PairingPanelProps) {
  const { t } = useTranslation();
  const pairing = usePairing(commands, state, clock);
  const status = useSyncExternalStore(state.status.subscribe, state.status.get);
  const { secret } = useSyncExternalStore(settings.subscribe, settings.get);
  const address = displayAddressOf(status);
  return (
    <Dialog open onClose={onClose} width={720} title={t('displaySettings.pair_modal_title')} subtitle={t('displaySettings.pair_modal_subtitle')} testId="lan-pairing">
      <VStack gap="md">
        {pairingStatusLines(status).map((line) => (
          <Callout key={line} tone={line === 'starting' ? 'info' : 'warning'} testId={`lan-pairing-${line.replace('_', '-')}`}>
            {t(`displaySettings.devices_${line}`)}
          </Callout>
        ))}
        {pairing.refusal && (
          <Callout tone="warning" testId="lan-pairing-refusal">
            {t(pairing.refusal === 'cooldown' ? 'displaySettings.pair_cooldown' : 'displaySettings.pair_failed')}
          </Callout>
        )}
        {address && (
          <div className="tv-lan-pairing__columns">
            <QrColumn link={pairingLinkOf(address, secret)} />
            <VStack gap="sm">
              <Text weight="semibold">{t('displaySettings.pair_typed_title')}</Text>
              <Text size="caption" tone="muted">
                {t('displaySettings.pair_typed_hint')}
              </Text>
              <span data-testid="lan-pairing-address">
                <Text mono weight="semibold">
                  {address}
                </Text>
              </span>
              {pairing.code ? (
                <VStack gap="xs">
                  <Text size="caption" tone="muted">
                    {t('displaySettings.pair_code_label')}
                  </Text>
                  <span className="tv-lan-pairing__code" data-testid="lan-pairing-code">
                    {pairing.code.code}
                  </span>
                  <span data-testid="lan-pairing-countdown">
                    <Text size="caption" tone="muted">
                      {t('displaySettings.pair_countdown', { time: countdownOf(pairing.code.expiresAtMs, pairing.now) })}
                    </Text>
                  </span>
                </VStack>
              ) : (
                !pairing.requesting && (
                  <HStack>
                    <Button variant="secondary" onClick={pairing.requestCode} testId="lan-pairing-new-code">
                      {t('displaySettings.pair_new_code')}
                    </Button>
                  </HStack>
                )
              )}
            </VStack>
          </div>
        )}
        <Text size="caption" tone="muted">
          {t('displaySettings.pair_fixed_address')}
        </Text>
        <HStack justify="flex-end">
          <Button variant="secondary" onClick={onClose} testId="lan-pairing-close">
            {t('common.close')}
          </Button>
        </HStack>
      </VStack>
    </Dialog>
  );
}

function QrColumn({ link }: { link: string }) {
  const { t } = useTranslation();
  const [copied, setCopied] = useState(false);
  const copy = () => {
    navigator.clipboard?.writeText(link).then(
      () => setCopied(true),
      () => setCopied(false),
    );
  };
  return (
    <VStack gap="sm" align="center">
      <Text weight="semibold">{t('displaySettings.pair_qr_title')}</Text>
      <span data-testid="lan-pairing-qr">
        <QrCode text={link} size={180} label={t('displaySettings.pair_qr_title')} />
      </span>
      <Text size="caption" tone="muted">
        {t('displaySettings.pair_qr_hint')}
      </Text>
      <Button variant="secondary" size="sm" onClick={copy} testId="lan-pairing-copy">
        {t(copied ? 'displaySettings.pair_link_copied' : 'displaySettings.pair_link_copy')}
      </Button>
    </VStack>
  );
}

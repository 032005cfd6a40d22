import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Dialog, DialogActions, Text, VStack } from '../components';
import { keyFor } from '../errors/code-table.ts';
import { establishmentPickErrors } from '../errors/shell-tables.ts';
import { callService } from '../services/remote-call.ts';
import { useSession } from '../services/session.service.ts';
import { switchShop } from './shop-switch.logic.ts';

export interface MyShop {
  id: string;
  name: string;
  is_current: boolean;
}

export function useMyShops() {
  const { token } = useSession();
  return useQuery({ queryKey: ['my-establishments', token], enabled: token !== null, queryFn: () => callService<MyShop[]>('/users/me/establishments') });
}

/** Picks another shop of the account, after saying what the switch costs on this computer. */
export function ShopSwitchDialog({ registerLabel, onClose }: { registerLabel: string | null; onClose: () => void }) {
  const { t } = useTranslation();
  const shops = useMyShops();
  const [target, setTarget] = useState<MyShop | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const confirm = () => {
    if (!target) return;
    setBusy(true);
    setError(null);
    switchShop(target.id).catch((failure: unknown) => {
      setBusy(false);
      setError(t(keyFor(establishmentPickErrors, failure)));
    });
  };
  return (
    <Dialog
      open
      onClose={onClose}
      title={t('shop.switch_title')}
      testId="shop-switch"
      footer={
        <DialogActions
          cancelLabel={t('shop.pick_cancel')}
          onCancel={onClose}
          confirmLabel={t('shop.switch_confirm')}
          onConfirm={confirm}
          tone="warning"
          busy={busy}
          confirmDisabled={!target}
          confirmTestId="shop-switch-confirm"
        />
      }
    >
      <VStack gap="md">
        {error && <Callout tone="error">{error}</Callout>}
        <VStack gap="xs">
          {shops.data
            ?.filter((shop) => !shop.is_current)
            .map((shop) => (
              <Button key={shop.id} variant="outline" fullWidth pressed={target?.id === shop.id} onClick={() => setTarget(shop)} testId="shop-switch-target">
                {shop.name}
              </Button>
            ))}
        </VStack>
        {target && (
          <Callout tone="warning">
            <Text>
              {registerLabel ? t('shop.switch_confirm_details', { label: registerLabel, shop: target.name }) : t('shop.switch_confirm_details_no_register', { shop: target.name })}
            </Text>
          </Callout>
        )}
      </VStack>
    </Dialog>
  );
}

import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { pushToast } from '../../components';
import { useReloadTerminalSettings } from './stripe-settings.api.ts';
import { settingsErrorKey } from './stripe-settings-errors.ts';

/** Runs one settings action: its error as a toast, the page read again either way. */
export function useSettingsAction() {
  const { t } = useTranslation();
  const reload = useReloadTerminalSettings();
  const [busy, setBusy] = useState(false);
  const run = async (action: () => Promise<unknown>, success?: string): Promise<boolean> => {
    setBusy(true);
    try {
      await action();
      if (success) pushToast({ message: success, tone: 'positive' });
      return true;
    } catch (error) {
      pushToast({ message: t(settingsErrorKey(error)), tone: 'error' });
      return false;
    } finally {
      setBusy(false);
      await reload();
    }
  };
  return { busy, run };
}

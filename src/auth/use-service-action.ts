import { useState } from 'react';
import { useTranslation } from 'react-i18next';

/**
 * A screen's call to the service: busy while it runs, then the text of its failure; the typed
 * values stay where they are, and the buttons become active again.
 */
export function useServiceAction(errorKeyOf: (error: unknown) => string) {
  const { t } = useTranslation();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const run = (action: () => Promise<unknown>) => {
    setBusy(true);
    setError(null);
    action().then(
      () => setBusy(false),
      (failure: unknown) => {
        setBusy(false);
        setError(t(errorKeyOf(failure)));
      },
    );
  };
  return { busy, error, run };
}

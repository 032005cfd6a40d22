import { useTranslation } from 'react-i18next';
import { Text } from '../components';

const texts = { saving: 'settings.autosave_saving', saved: 'settings.autosave_saved', error: 'settings.autosave_error' } as const;

/** The common status line of a field that saves itself. */
export function AutosaveStatus({ state }: { state: 'idle' | keyof typeof texts }) {
  const { t } = useTranslation();
  if (state === 'idle') return null;
  return (
    <Text size="caption" tone={state === 'error' ? 'danger' : 'muted'}>
      {t(texts[state])}
    </Text>
  );
}

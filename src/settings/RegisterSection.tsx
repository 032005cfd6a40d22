import { useQueryClient } from '@tanstack/react-query';
import { useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Card, Field, Text, TextInput, VStack } from '../components';
import { createLabelAutosave, LABEL_MAX_LENGTH, relabelRegister, type LabelState } from '../register/register-settings.logic.ts';
import { useRegisterStatus } from '../services/session-queries.ts';
import { AutosaveStatus } from './AutosaveStatus';

/** This computer's register: its label, saved as it is typed. */
export function RegisterSection() {
  const { t } = useTranslation();
  const status = useRegisterStatus();
  const client = useQueryClient();
  const register = status.kind === 'ready' ? status.register : null;
  const [typed, setTyped] = useState(register?.label ?? '');
  const [state, setState] = useState<LabelState>({ kind: 'idle' });
  const autosave = useMemo(
    () =>
      register
        ? createLabelAutosave({
            saved: register.label,
            save: async (label) => {
              await relabelRegister(register.id, label);
              await client.invalidateQueries({ queryKey: ['my-register'] });
            },
            onState: setState,
            failureKey: () => 'register.error_generic',
          })
        : null,
    // A new register starts a fresh autosave.
    [register?.id, client],
  );
  useEffect(() => () => autosave?.dispose(), [autosave]);
  useEffect(() => setTyped(register?.label ?? ''), [register?.id, register?.label]);
  if (!register) return <Text tone="muted">{t('register.unverified')}</Text>;
  return (
    <Card>
      <VStack gap="sm">
        <Field label={t('register.label_field')} error={state.kind === 'error' ? t(state.key) : undefined}>
          <TextInput
            value={typed}
            maxLength={LABEL_MAX_LENGTH * 2}
            onChange={(value) => {
              setTyped(value);
              autosave?.typed(value);
            }}
            onBlur={() => autosave?.left()}
            testId="register-label"
          />
        </Field>
        <AutosaveStatus state={state.kind} />
      </VStack>
    </Card>
  );
}

import { useQueryClient } from '@tanstack/react-query';
import { useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Field, Text, TextInput, VStack } from '../components';
import { AutosaveStatus } from '../settings/AutosaveStatus';
import { actionErrorKey, createLabelAutosave, LABEL_MAX_LENGTH, relabelRegister, type LabelState } from './register-settings.logic.ts';

interface RegisterLabelFieldProps {
  register: { id: string; label: string };
  /** The field's own label; rows of the fleet are named by their line instead. */
  label?: string;
  testId: string;
}

/** A register's name, saved as it is typed; the status and the fleet are fetched again after each save. */
export function RegisterLabelField({ register, label, testId }: RegisterLabelFieldProps) {
  const { t } = useTranslation();
  const client = useQueryClient();
  const [typed, setTyped] = useState(register.label);
  const [state, setState] = useState<LabelState>({ kind: 'idle' });
  const autosave = useMemo(
    () =>
      createLabelAutosave({
        saved: register.label,
        save: async (next) => {
          await relabelRegister(register.id, next);
          await Promise.all([client.invalidateQueries({ queryKey: ['my-register'] }), client.invalidateQueries({ queryKey: ['registers'] })]);
        },
        onState: setState,
        failureKey: actionErrorKey,
      }),
    // A new register starts a fresh autosave.
    [register.id, client],
  );
  useEffect(() => () => autosave.dispose(), [autosave]);
  useEffect(() => setTyped(register.label), [register.id, register.label]);
  const error = state.kind === 'error' ? t(state.key) : undefined;
  const input = (
    <TextInput
      value={typed}
      aria-label={label ? undefined : t('register.label_field')}
      maxLength={LABEL_MAX_LENGTH * 2}
      invalid={error !== undefined}
      onChange={(value) => {
        setTyped(value);
        autosave.typed(value);
      }}
      onBlur={() => autosave.left()}
      testId={testId}
    />
  );
  return (
    <VStack gap="xs">
      {label ? (
        <Field label={label} error={error}>
          {input}
        </Field>
      ) : (
        input
      )}
      {!label && error ? (
        <Text size="caption" tone="danger">
          {error}
        </Text>
      ) : (
        <AutosaveStatus state={state.kind} />
      )}
    </VStack>
  );
}

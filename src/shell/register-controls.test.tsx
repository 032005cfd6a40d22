import { act, fireEvent, render, screen } from '@testing-library/react';
import { useEffect, useState } from 'react';
import { expect, test } from 'vitest';
import '../i18n';
import type { HandOff } from '../navigation/hand-off.ts';
import { NavigationProvider, useNavigation } from './navigation-state';
import { TopBar } from './TopBar';

/** The top bar wired as the frame wires it, and a screen that takes the register hand-off as the till does. */
function Frame({ open, taken }: { open: boolean; taken: HandOff['action'][] }) {
  const navigation = useNavigation();
  const toRegister = (action: HandOff['action']) => navigation.navigate({ screen: 'caisse' }, { kind: 'register', action });
  return (
    <>
      <TopBar
        title="Réglages"
        viewer={null}
        registerLabel="Cycles Démo · Comptoir"
        register={{ open, onOpen: () => toRegister('open'), onEndOfDay: () => toRegister('end_of_day') }}
        onAccount={() => undefined}
      />
      <Till taken={taken} />
    </>
  );
}

function Till({ taken }: { taken: HandOff['action'][] }) {
  const { handOff, takeHandOff } = useNavigation();
  const [, rerender] = useState(0);
  useEffect(() => {
    const asked = takeHandOff('register');
    if (asked) taken.push(asked.action);
    rerender((count) => count + 1);
  }, [handOff, takeHandOff, taken]);
  return null;
}

test.for([
  { open: false, state: 'Caisse fermée', action: 'Ouvrir la caisse', expected: 'open' },
  { open: true, state: 'Caisse ouverte', action: 'Fin de journée', expected: 'end_of_day' },
] as const)('the top bar shows $state and $action hands the till its dialog, once', ({ open, state, action, expected }) => {
  window.location.hash = '#/settings';
  const taken: HandOff['action'][] = [];
  render(
    <NavigationProvider access={null}>
      <Frame open={open} taken={taken} />
    </NavigationProvider>,
  );
  expect(screen.getByTestId('top-bar-session').textContent).toBe(state);
  act(() => fireEvent.click(screen.getByRole('button', { name: action })));
  expect(taken).toEqual([expected]);
  expect(window.location.hash).toBe('#/till');
});

import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { expect, test, vi } from 'vitest';
import '../i18n';
import { ColumnChooser } from './ColumnChooser.tsx';
import type { Field, ListPref } from './columns.ts';

type Row = Record<string, string>;
const fields: Field<Row>[] = [
  { id: 'ref', label: 'Réf.', type: 'id', value: (row) => row.ref, required: true, priority: 1, width: 100 },
  { id: 'name', label: 'Nom', type: 'text', value: (row) => row.name, defaultVisible: true, priority: 1, width: 'flex' },
  { id: 'note', label: 'Note', type: 'text', value: (row) => row.note, priority: 3, width: 200 },
];
const stored: ListPref = { v: 1, order: ['name', 'ref', 'note'], hidden: [], widths: { name: 240 } };

function showChooser(prefs: ListPref | null) {
  const onChange = vi.fn<(pref: ListPref) => void>();
  render(<ColumnChooser fields={fields} prefs={prefs} onChange={onChange} />);
  return onChange;
}

test('lists the columns in layout order; a required one cannot be unticked, the edges cannot move further', () => {
  showChooser(stored);
  const items = within(screen.getByTestId('column-chooser')).getAllByRole('listitem');
  expect(items.map((item) => item.textContent)).toEqual(['Nom', 'Réf.', 'Note']);
  expect(within(items[1]!).getByRole<HTMLInputElement>('checkbox').disabled).toBe(true);
  expect(screen.getByRole<HTMLButtonElement>('button', { name: 'Monter Nom' }).disabled).toBe(true);
  expect(screen.getByRole<HTMLButtonElement>('button', { name: 'Descendre Note' }).disabled).toBe(true);
});

test.for<[string, (user: ReturnType<typeof userEvent.setup>) => Promise<void>, ListPref]>([
  ['hiding a column', (user) => user.click(within(screen.getAllByRole('listitem')[2]!).getByRole('checkbox')), { ...stored, hidden: ['note'] }],
  ['moving a column down', (user) => user.click(screen.getByRole('button', { name: 'Descendre Réf.' })), { ...stored, order: ['name', 'note', 'ref'] }],
  ['resetting the widths keeps order and visibility', (user) => user.click(screen.getByRole('button', { name: 'Réinitialiser les largeurs' })), { v: 1, order: ['name', 'ref', 'note'], hidden: [] }],
  ['resetting goes back to the code’s layout', (user) => user.click(screen.getByRole('button', { name: 'Réinitialiser' })), { v: 1, order: ['ref', 'name', 'note'], hidden: ['note'] }],
])('%s', async ([, act, expected]) => {
  const onChange = showChooser(stored);
  await act(userEvent.setup());
  expect(onChange).toHaveBeenCalledWith(expected);
});

test('without stored widths there is no width reset', () => {
  showChooser(null);
  expect(screen.queryByRole('button', { name: 'Réinitialiser les largeurs' })).toBeNull();
});

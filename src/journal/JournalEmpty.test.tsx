import { fireEvent, render, screen } from '@testing-library/react';
import { expect, it, vi } from 'vitest';
import { JournalEmpty } from './JournalEmpty';

it('an empty period only says so; filters that leave nothing add the hint and the way back', () => {
  const { unmount } = render(<JournalEmpty periodEmpty activeCount={0} onReset={() => {}} />);
  expect(screen.getByText('Aucune écriture - vendez quelque chose pour commencer')).toBeTruthy();
  expect(screen.queryByText(/Élargissez la période/)).toBeNull();
  unmount();

  const onReset = vi.fn();
  render(<JournalEmpty periodEmpty={false} activeCount={2} onReset={onReset} />);
  expect(screen.getByText('Aucune écriture ne correspond à ces filtres')).toBeTruthy();
  expect(screen.getByText("Élargissez la période ou retirez un filtre pour voir plus d'écritures.")).toBeTruthy();
  fireEvent.click(screen.getByRole('button', { name: 'Réinitialiser les filtres' }));
  expect(onReset).toHaveBeenCalledOnce();
});

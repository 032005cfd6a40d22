import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { ClassificationNode } from '@tarvo/caisse-core';
import { describe, expect, it, vi } from 'vitest';
import '../../i18n';
import { classificationNodes } from '../../../standin/src/catalogue/taxonomy/tree.ts';
import { ClassificationPicker } from './ClassificationPicker';
import { movedIndex } from './picker-model.ts';

// The tree the stand-in serves a bike shop, in French.
const nodes = classificationNodes('fr', ['bike']);
const byId = (id: number) => nodes.find((node) => node.id === id)!;

function openPicker(props: Partial<Parameters<typeof ClassificationPicker>[0]> = {}) {
  const onChoose = vi.fn<(node: ClassificationNode) => void>();
  render(<ClassificationPicker nodes={nodes} selectedId={null} frequentIds={[4572, 1029, 91_000_001]} onChoose={onChoose} onClose={() => {}} {...props} />);
  return { onChoose, search: screen.getByTestId('classification-search') };
}
const rowNames = () => screen.queryAllByRole('option').map((row) => row.querySelector('.tv-taxonomy__name > .tv-text')!.textContent);

describe('classification picker', () => {
  it('opens on the most used bricks (branches left out) and the families', () => {
    openPicker({ selectedId: 1029 });
    expect(screen.getByText('Vos classifications les plus utilisées')).toBeTruthy();
    expect(rowNames().slice(0, 2)).toEqual(['Chambres à air de vélo', 'Casques de vélo']);
    // The shop's own trade comes first among the families.
    expect(rowNames()[2]).toBe('Cycles');
    expect(within(screen.getByTestId('classification-row-1029')).getByText('Choix actuel')).toBeTruthy();
  });

  it('finds by typed words, highlights them, and returns the leaf chosen with Enter after the arrows', async () => {
    const { onChoose, search } = openPicker();
    await userEvent.type(search, 'casq');
    const first = screen.getAllByRole('option')[0]!;
    expect(first.querySelector('mark')!.textContent).toBe('Casq');
    expect(rowNames().slice(0, 3)).toEqual(['Casques de vélo', 'Casques de ski', 'Casques de sports nautiques']);
    await userEvent.keyboard('{ArrowDown}{Enter}');
    expect(onChoose).toHaveBeenCalledWith(byId(1161));
  });

  it('says when a brick was found through an alias, and when only the typo search found something', async () => {
    const { search } = openPicker();
    await userEvent.type(search, 'draisienne');
    expect(screen.getByText('aussi : draisienne')).toBeTruthy();
    await userEvent.clear(search);
    await userEvent.type(search, 'sonette');
    expect(screen.getByText('Aucun rayon exact. Voici les plus proches de ce que vous avez tapé.')).toBeTruthy();
    expect(rowNames()).toContain('Sonnettes de vélo');
  });

  it('opens a branch instead of returning it, and goes back up its trail', async () => {
    const { onChoose } = openPicker();
    await userEvent.click(screen.getByTestId('classification-row-91000001'));
    expect(onChoose).not.toHaveBeenCalled();
    expect(rowNames()[0]).toBe('Accessoires de vélo');
    await userEvent.click(screen.getByTestId('classification-row-92000002'));
    expect(screen.getByTestId('classification-trail').textContent).toBe('Cycles › Pièces de vélo');
    expect(rowNames()).toContain('Chaînes de vélo');
    await userEvent.click(screen.getByTestId('classification-back'));
    expect(screen.getByTestId('classification-trail').textContent).toBe('Cycles');
    expect(rowNames()[0]).toBe('Accessoires de vélo');
    expect(screen.queryByTestId('classification-choose-branch')).toBeNull();
  });

  it('lets a branch be chosen where any node may be', async () => {
    const { onChoose } = openPicker({ selectable: 'any', browseFrom: byId(92_000_002) });
    await userEvent.click(screen.getByTestId('classification-choose-branch'));
    expect(onChoose).toHaveBeenCalledWith(byId(92_000_002));
  });

  it.each([
    [0, 3, 'ArrowUp', 0],
    [0, 3, 'ArrowDown', 1],
    [2, 3, 'ArrowDown', 2],
    [0, 0, 'ArrowDown', 0],
  ] as const)('moves from row %i of %i with %s to %i', (from, count, key, to) => {
    expect(movedIndex(from, count, key)).toBe(to);
  });
});

import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, test } from 'vitest';
import '../i18n';
import type { ReleaseHistoryEntry } from './release-history.ts';
import type { PendingUpdate } from './update-client.ts';
import type { UpdateState } from './update-controller.ts';
import { UpdateContent } from './UpdateContent';

const entry = (version: string, notes: string, details?: string): ReleaseHistoryEntry => ({ version, date: '2026-12-01', notes, ...(details ? { details } : {}) });
const bullets = (count: number, prefix: string) => Array.from({ length: count }, (_, index) => `• ${prefix} ${index} : texte`).join('\n');

function stateWith(history: ReleaseHistoryEntry[], change: Partial<UpdateState> = {}, notes: string | null = null): UpdateState {
  const pending: PendingUpdate = { version: history[0]?.version ?? '1.115.0', currentVersion: '1.114.0', notes, notesHistory: history, install: async () => {} };
  return { status: 'available', pending, progress: null, installedVersion: '1.114.0', ...change };
}

const chips = () => [...screen.getByTestId('update-chips').children].map((chip) => chip.textContent);

describe('the prompt content', () => {
  test('a history that parses reads as a summary: intro, chips, features then the other lines', () => {
    render(
      <UpdateContent
        state={stateWith([entry('1.116.0', '• 🧾 Tickets : réimprimés plus vite — à la caisse\n• Réglages : rangés'), entry('1.115.0', '• 🔔 Rappels : envoyés par e-mail')])}
      />,
    );
    expect(screen.getByText('Vous êtes en 1.114. Voici ce qui change jusqu’à la 1.116.')).toBeTruthy();
    expect(chips()).toEqual(['Vous · 1.114', '1.115', '1.116']);
    const rows = [...screen.getByTestId('update-digest-box').querySelectorAll('[data-update-row]')].map((row) => row.textContent);
    expect(rows).toEqual(['🧾TicketsRéimprimés plus vite.À la caisse1.116', '🔔RappelsEnvoyés par e-mail1.115', 'Réglages : Rangés']);
  });

  test('more than three versions: a count chip, then the two newest', () => {
    const history = ['1.119.0', '1.118.0', '1.117.0', '1.116.0', '1.115.0'].map((version) => entry(version, `• ✨ Nouveau ${version} : oui`));
    render(<UpdateContent state={stateWith(history)} />);
    expect(chips()).toEqual(['Vous · 1.114', '3 versions', '1.118', '1.119']);
  });

  test('the details toggle swaps the summary for each version’s details, or its notes without any', () => {
    render(<UpdateContent state={stateWith([entry('1.116.0', '• ✨ A : a', 'Détail de la 1.116'), entry('1.115.0', '• ✨ B : b')])} />);
    fireEvent.click(screen.getByTestId('update-details-by-version'));
    const byVersion = screen.getByTestId('update-version-notes').textContent;
    expect(byVersion).toContain('Détail de la 1.116');
    expect(byVersion).toContain('B : B');
    expect(screen.queryByTestId('update-digest-box')).toBeNull();
    fireEvent.click(screen.getByTestId('update-details-by-version'));
    expect(screen.getByTestId('update-digest-box')).toBeTruthy();
  });

  test('an entry without bullet lines gives the plain list of notes', () => {
    render(<UpdateContent state={stateWith([entry('1.116.0', '• ✨ A : a'), entry('1.115.0', 'Corrections')])} />);
    expect(screen.queryByTestId('update-digest')).toBeNull();
    expect(screen.getByText('La version 1.116.0 est disponible. Vous utilisez la 1.114.0.')).toBeTruthy();
    expect(screen.getByText('Nouveautés')).toBeTruthy();
    expect(screen.getByTestId('update-entry-1.115.0').textContent).toContain('Corrections');
  });

  test.for([
    { name: 'ten bullets in all: every entry open', newest: 5, older: 5, olderOpen: true },
    { name: 'eleven bullets: only the newest open, the others open on a press', newest: 5, older: 6, olderOpen: false },
  ])('plain list, $name', ({ newest, older, olderOpen }) => {
    // A heading line keeps the digest away; it is no bullet.
    render(<UpdateContent state={stateWith([entry('1.116.0', `Nouveautés\n${bullets(newest, 'N')}`), entry('1.115.0', bullets(older, 'O'))])} />);
    expect(screen.getByTestId('update-entry-1.116.0').textContent).toContain('N 0');
    const olderEntry = screen.getByTestId('update-entry-1.115.0');
    expect(olderEntry.textContent?.includes('O 0')).toBe(olderOpen);
    if (!olderOpen) {
      fireEvent.click(screen.getByTestId('update-entry-open-1.115.0'));
      expect(screen.getByTestId('update-entry-1.115.0').textContent).toContain('O 0');
    }
  });

  test('a manifest note without history shows under "Nouveautés"; a failed install says nothing changed', () => {
    render(<UpdateContent state={stateWith([], { status: 'error' }, 'Corrections diverses')} />);
    expect(screen.getByText('Corrections diverses')).toBeTruthy();
    expect(screen.getByTestId('update-install-error').textContent).toBe('L’installation a échoué. L’application n’a pas été modifiée, vous pouvez réessayer.');
  });

  test.for([
    { progress: 42, text: '42 %', width: '42%' },
    { progress: null, text: 'Téléchargement…', width: '' },
  ])('installing at $progress: the bar and its text', ({ progress, text, width }) => {
    render(<UpdateContent state={stateWith([entry('1.116.0', '• ✨ A : a')], { status: 'installing', progress })} />);
    const view = screen.getByTestId('update-progress');
    expect(view.textContent).toContain(text);
    expect(view.textContent).toContain('N’éteignez pas l’ordinateur.');
    expect((view.querySelector('.tv-update-progress__fill') as HTMLElement).style.width).toBe(width);
  });
});

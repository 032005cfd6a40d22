import { render, renderHook, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState, type ReactNode } from 'react';
import { describe, expect, it, vi } from 'vitest';
import '../i18n';
import { Dialog, LeaveGuardContext, RadioCards, Segmented, Select, useDirtyCloseGuard, type LeaveGuard } from '.';

describe('radio-like groups', () => {
  function Receipt() {
    const [mode, setMode] = useState('print');
    return (
      <Segmented
        label="Ticket"
        value={mode}
        onChange={setMode}
        options={[
          { value: 'print', label: 'Imprimé' },
          { value: 'email', label: 'E-mail', disabled: true },
          { value: 'none', label: 'Aucun' },
        ]}
      />
    );
  }

  it('moves the choice with the arrows, skipping disabled choices and wrapping around', async () => {
    render(<Receipt />);
    const [print, , none] = screen.getAllByRole('radio');
    await userEvent.tab();
    expect(document.activeElement).toBe(print);
    await userEvent.keyboard('{ArrowRight}');
    expect(none).toHaveProperty('ariaChecked', 'true');
    expect(document.activeElement).toBe(none);
    await userEvent.keyboard('{ArrowRight}');
    expect(print).toHaveProperty('ariaChecked', 'true');
    expect(screen.getAllByRole('radio').map((radio) => radio.tabIndex)).toEqual([0, -1, -1]);
  });

  it('offers the first choice as the tab stop when none is chosen', () => {
    render(<RadioCards value={null} onChange={() => {}} options={[{ value: 'a', label: 'A', hint: 'première' }, { value: 'b', label: 'B' }]} />);
    expect(screen.getAllByRole('radio').map((radio) => radio.tabIndex)).toEqual([0, -1]);
  });
});

describe('dirty-close guard', () => {
  it('registers the screen and sends its close through the leave guard', () => {
    const unregister = vi.fn();
    const guard: LeaveGuard = { register: vi.fn(() => unregister), requestLeave: vi.fn() };
    let dirty = true;
    const wrapper = ({ children }: { children: ReactNode }) => <LeaveGuardContext.Provider value={guard}>{children}</LeaveGuardContext.Provider>;
    const { result, unmount } = renderHook(() => useDirtyCloseGuard(() => dirty), { wrapper });
    const source = vi.mocked(guard.register).mock.calls[0]![0];
    expect(source.read()).toBe(true);
    dirty = false;
    expect(source.read()).toBe(false);
    expect(source.save).toBeUndefined();

    const close = vi.fn();
    result.current(close);
    expect(guard.requestLeave).toHaveBeenCalledWith(close, { only: source });
    unmount();
    expect(unregister).toHaveBeenCalled();
  });
});

describe('Select', () => {
  function Payment({ onClose = () => {} }: { onClose?: () => void }) {
    const [method, setMethod] = useState<string | null>(null);
    return (
      <Dialog open onClose={onClose} title="Paiement">
        <Select
          label="Moyen"
          value={method}
          onChange={setMethod}
          options={[
            { value: 'cash', label: 'Espèces' },
            { value: 'cheque', label: 'Chèque', disabled: true },
            { value: 'card', label: 'Carte', testId: 'method-card' },
          ]}
        />
      </Dialog>
    );
  }

  it('chooses by keyboard, passing over disabled options', async () => {
    render(<Payment />);
    const select = screen.getByRole('combobox', { name: 'Moyen' });
    expect(select.textContent).toBe('Choisir…');
    await userEvent.keyboard('{ArrowDown}');
    expect(screen.getAllByRole('option')).toHaveLength(3);
    await userEvent.keyboard('{ArrowDown}{Enter}');
    expect(select.textContent).toBe('Carte');
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(document.activeElement).toBe(select);
  });

  it('closes only its menu on Escape, not the dialog around it', async () => {
    const onClose = vi.fn();
    render(<Payment onClose={onClose} />);
    await userEvent.keyboard('{ArrowDown}');
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(onClose).not.toHaveBeenCalled();
    await userEvent.keyboard('{Escape}');
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('says when there is nothing to choose', async () => {
    render(<Select label="Imprimante" value={null} onChange={() => {}} options={[]} />);
    await userEvent.click(screen.getByRole('combobox'));
    expect(screen.getByRole('listbox').textContent).toBe('Aucun choix disponible');
  });
});

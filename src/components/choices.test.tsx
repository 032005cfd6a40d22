import { render, renderHook, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState, type ReactNode } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { LeaveGuardContext, RadioCards, Segmented, useDirtyCloseGuard, type LeaveGuard } from '.';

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

import { describe, expect, it, vi } from 'vitest';
import { createLeaveGuard, type LeaveSource } from './leave-guard.ts';

const source = (dirty: boolean, save?: () => Promise<boolean>, extra: Partial<LeaveSource> = {}): LeaveSource => ({ read: () => dirty, ...(save ? { save } : {}), ...extra });

describe('leave guard', () => {
  it('lets a leave through at once when nothing is dirty, or the edit stays on the destination', () => {
    const guard = createLeaveGuard();
    guard.register(source(false));
    guard.register(source(true, undefined, { staysOn: (route) => route.screen === 'settings' }));
    const action = vi.fn();
    guard.requestLeave(action, { to: { screen: 'settings', section: 'users' } });
    expect(action).toHaveBeenCalledTimes(1);
    guard.requestLeave(action, { to: { screen: 'journal' } });
    expect(action).toHaveBeenCalledTimes(1);
    expect(guard.snapshot().pending).not.toBeNull();
  });

  it('refuses a second leave while one waits, and runs the first on confirm', () => {
    const guard = createLeaveGuard();
    guard.register(source(true));
    const first = vi.fn();
    const second = vi.fn();
    const stayed = vi.fn();
    guard.requestLeave(first);
    guard.requestLeave(second, { onStay: stayed });
    expect(stayed).toHaveBeenCalled();
    guard.confirm();
    expect(first).toHaveBeenCalled();
    expect(second).not.toHaveBeenCalled();
    expect(guard.snapshot().pending).toBeNull();
  });

  it('passes nested guarded calls while a confirmed leave runs', () => {
    const guard = createLeaveGuard();
    guard.register(source(true));
    const nested = vi.fn();
    guard.requestLeave(() => guard.requestLeave(nested));
    guard.confirm();
    expect(nested).toHaveBeenCalled();
  });

  it('saves in order and stays on the first failure, dialog closed', async () => {
    const guard = createLeaveGuard();
    const saves: string[] = [];
    guard.register(source(true, async () => (saves.push('a'), true), { saveLabel: () => 'Save' }));
    guard.register(source(true, async () => (saves.push('b'), false), { saveLabel: () => 'Save' }));
    guard.register(source(true, async () => (saves.push('c'), true), { saveLabel: () => 'Save' }));
    const action = vi.fn();
    const stayed = vi.fn();
    guard.requestLeave(action, { onStay: stayed });
    expect(guard.snapshot().pending?.saveLabel).toBe('Save');
    await guard.saveAndLeave();
    expect(saves).toEqual(['a', 'b']);
    expect(action).not.toHaveBeenCalled();
    expect(stayed).toHaveBeenCalled();
    expect(guard.snapshot()).toEqual({ pending: null, saving: false });
  });

  it('offers saving only when every source can save', () => {
    const guard = createLeaveGuard();
    guard.register(source(true, async () => true));
    guard.register(source(true));
    guard.requestLeave(() => {});
    expect(guard.snapshot().pending?.saveLabel).toBeNull();
  });

  it('cancels when the last dirty source leaves, and when disabled', () => {
    const guard = createLeaveGuard();
    let dirty = true;
    const unregister = guard.register({ read: () => dirty });
    guard.requestLeave(() => {});
    dirty = false;
    unregister();
    expect(guard.snapshot().pending).toBeNull();
    dirty = true;
    guard.register({ read: () => dirty });
    guard.requestLeave(() => {});
    guard.setDisabled(true);
    expect(guard.snapshot().pending).toBeNull();
    const action = vi.fn();
    guard.requestLeave(action);
    expect(action).toHaveBeenCalled();
  });
});

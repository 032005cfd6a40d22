import { act, fireEvent, render, screen } from '@testing-library/react';
import { Component, type ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ModuleLoadError, onDemand } from './on-demand.ts';
import { onDemandComponent } from './OnDemand';

/** A fetch the test settles by hand, one per call. */
function manualFetch<T>() {
  const calls: { resolve: (value: T) => void; reject: (error: unknown) => void }[] = [];
  const fetch = vi.fn(() => new Promise<T>((resolve, reject) => calls.push({ resolve, reject })));
  return { fetch, calls };
}

describe('a module fetched on demand', () => {
  it('is fetched once while it holds, and again after a failed fetch', async () => {
    const { fetch, calls } = manualFetch<string>();
    const load = onDemand('the test screen', fetch);
    const first = load();
    expect(load()).toBe(first);
    calls[0]!.reject(new TypeError('Failed to fetch dynamically imported module'));
    const failure = await first.catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(ModuleLoadError);
    expect((failure as Error).cause).toBeInstanceOf(TypeError);

    const second = load();
    expect(fetch).toHaveBeenCalledTimes(2);
    calls[1]!.resolve('module');
    await expect(second).resolves.toBe('module');
    expect(load()).toBe(second);
  });
});

class Outer extends Component<{ children: ReactNode }, { caught: string | null }> {
  override state = { caught: null as string | null };
  static getDerivedStateFromError(error: Error) {
    return { caught: error.message };
  }
  override render() {
    return this.state.caught ? <p data-testid="outer">{this.state.caught}</p> : this.props.children;
  }
}

describe('a component drawn from a module fetched on demand', () => {
  // React reports each error a boundary catches on the console.
  beforeEach(() => void vi.spyOn(console, 'error').mockImplementation(() => {}));
  afterEach(() => vi.restoreAllMocks());

  it('shows the fallback, then the component; a failed fetch offers to try again', async () => {
    const { fetch, calls } = manualFetch<(props: { name: string }) => ReactNode>();
    const Screen = onDemandComponent(onDemand('the test screen', fetch), <p data-testid="fallback" />);
    render(<Screen name="till" />);
    expect(screen.getByTestId('fallback')).toBeTruthy();

    await act(async () => calls[0]!.reject(new TypeError('Failed to fetch')));
    expect(screen.getByTestId('load-failed')).toBeTruthy();

    fireEvent.click(screen.getByRole('button'));
    expect(screen.getByTestId('fallback')).toBeTruthy();
    await act(async () => calls[1]!.resolve(({ name }) => <p data-testid="screen">{name}</p>));
    expect(screen.getByTestId('screen').textContent).toBe('till');
    expect(fetch).toHaveBeenCalledTimes(2);
  });

  it('lets an error of the drawn component go on up', async () => {
    const Broken = onDemandComponent(
      onDemand('the test screen', async () => () => {
        throw new Error('screen bug');
      }),
      null,
    );
    await act(async () => {
      render(
        <Outer>
          <Broken />
        </Outer>,
      );
    });
    expect(screen.getByTestId('outer').textContent).toBe('screen bug');
    expect(screen.queryByTestId('load-failed')).toBeNull();
  });
});

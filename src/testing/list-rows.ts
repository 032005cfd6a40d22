import { vi } from 'vitest';

// The test document lays nothing out: imported before a list's modules, this has the lists'
// virtual scroller draw every row, each at its estimated height.
vi.mock('@tanstack/react-virtual', () => ({
  useVirtualizer: ({ count, estimateSize }: { count: number; estimateSize: (index: number) => number }) => {
    const items = Array.from({ length: count }, (_, index) => ({ index, key: index, start: index * estimateSize(index), size: estimateSize(index) }));
    return { getVirtualItems: () => items, getTotalSize: () => items.reduce((sum, item) => sum + item.size, 0), scrollOffset: 0, scrollToIndex: () => {} };
  },
}));

/** Every element a list measures reads as `size`, once, as soon as it is observed. */
export function measureListBodyAs(size: { width: number; height: number }): void {
  vi.stubGlobal(
    'ResizeObserver',
    class {
      constructor(private readonly report: ResizeObserverCallback) {}
      observe(target: Element) {
        this.report([{ target, contentRect: size } as unknown as ResizeObserverEntry], this as unknown as ResizeObserver);
      }
      unobserve() {}
      disconnect() {}
    },
  );
}

import { vi } from 'vitest';

// Imported before the modules under test, this hands them the fake host's platform: what they
// save, open or print lands in `fakeHost`.
vi.mock('../../platform', async () => ({ platform: (await import('./fake-host')).fakeHost.platform }));

export { fakeHost } from './fake-host';

import { defineConfig } from 'vitest/config';

// Service tests run a real stand-in (HTTP on loopback, a SQLite file) and component tests render
// whole screens in jsdom, typed into key by key: work a busy machine slows several times over, so
// their limit is far above what they take on a quiet one (well under a second each).
const REAL_WORK_TEST_TIMEOUT = 30_000;

export default defineConfig({
  test: {
    projects: [
      { test: { name: 'caisse-core', include: ['packages/caisse-core/src/**/*.test.ts'], environment: 'node' } },
      {
        test: { name: 'standin', include: ['standin/src/**/*.test.ts'], environment: 'node', testTimeout: REAL_WORK_TEST_TIMEOUT, hookTimeout: REAL_WORK_TEST_TIMEOUT },
      },
      { test: { name: 'tools', include: ['tools/**/*.test.ts'], environment: 'node' } },
      { test: { name: 'e2e', include: ['e2e/**/*.test.ts'], environment: 'node', testTimeout: 30_000 } },
      {
        extends: './vite.config.ts',
        test: {
          name: 'interface',
          include: ['src/**/*.test.{ts,tsx}'],
          environment: 'jsdom',
          testTimeout: REAL_WORK_TEST_TIMEOUT,
          hookTimeout: REAL_WORK_TEST_TIMEOUT,
          setupFiles: ['./src/test-setup.ts'],
        },
      },
    ],
  },
});

import { resolve } from 'node:path';
import react from '@vitejs/plugin-react';
import { defineConfig } from 'vite';
import { requireApiBase } from './tools/vite/api-base.ts';
import { bootGuard } from './tools/vite/boot-guard.ts';
import { displayAssetsManifest } from './tools/vite/display-assets.ts';

const root = import.meta.dirname;

export default defineConfig({
  plugins: [react(), bootGuard(), displayAssetsManifest(resolve(root, 'public')), requireApiBase()],
  server: { port: 1420, strictPort: true },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    sourcemap: false,
    rollupOptions: {
      input: {
        index: resolve(root, 'index.html'),
        'customer-display': resolve(root, 'customer-display.html'),
      },
    },
  },
});

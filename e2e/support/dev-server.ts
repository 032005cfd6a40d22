import { createServer, type ViteDevServer } from 'vite';

const root = new URL('../..', import.meta.url).pathname;

/** The interface's development server on a free loopback port. */
export async function startDevServer(): Promise<{ server: ViteDevServer; origin: string }> {
  const server = await createServer({
    root,
    configFile: `${root}vite.config.ts`,
    logLevel: 'error',
    server: { host: '127.0.0.1', port: 0, strictPort: false },
  });
  await server.listen();
  const address = server.httpServer?.address();
  if (!address || typeof address === 'string') throw new Error('the development server has no port');
  return { server, origin: `http://127.0.0.1:${address.port}` };
}

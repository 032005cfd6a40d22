import { mkdirSync } from 'node:fs';
import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import { join } from 'node:path';
import { createApp } from './app.ts';
import { settingsFromEnvironment } from './config.ts';
import { openDatabase } from './db/database.ts';
import { seedDemo } from './seed.ts';
import { runDueClosures } from './closures/automatic.ts';
import { loadOrCreateSigningKey } from './security/signing-key.ts';

const settings = settingsFromEnvironment();
mkdirSync(settings.dataDir, { recursive: true, mode: 0o700 });
const signingKey = loadOrCreateSigningKey(settings.dataDir);
const db = openDatabase(join(settings.dataDir, 'standin.sqlite'));
const seed = seedDemo(db, { password: settings.demoPassword, pin: settings.demoPin }, new Date(), settings.passwordHashCost);
const app = createApp(db, { settings, signingKey });
const server = createServer(app.handler);
// Closures due while the service was stopped are caught up now, then each minute seals what falls due.
runDueClosures(app.services);
const closureTimer = setInterval(() => runDueClosures(app.services), 60_000);
// The document store answers before the service does, so a till never gets an address nobody serves.
const documentOrigin = await app.services.documents.listen(settings.documentStorePort, settings.host);

server.listen(settings.port, settings.host, () => {
  console.log(`standin: documents served on ${documentOrigin}`);
  // The port bound, which differs from the setting when that is 0 (any free port).
  const { port } = server.address() as AddressInfo;
  console.log(`standin: listening on http://${settings.host}:${port} (data in ${settings.dataDir})`);
  if (seed.password) {
    console.log(`standin: demo shop ready: sign in as ${seed.email} with the password ${seed.password}`);
  } else {
    console.log(
      `standin: demo shop ready: sign in as ${seed.email} with the password printed at its first start ` +
        '(set TARVO_STANDIN_DEMO_PASSWORD to choose a new one)',
    );
  }
  const { operator } = seed;
  console.log(
    operator.pin
      ? `standin: ${operator.name} (${operator.email}) takes the counter with the operator code ${operator.pin}`
      : `standin: ${operator.name} takes the counter with the code printed at the first start (TARVO_STANDIN_DEMO_PIN sets a new one)`,
  );
});

function stop(): void {
  clearInterval(closureTimer);
  app.close();
  server.close(() => {
    db.close();
    process.exit(0);
  });
  server.closeAllConnections();
}
process.on('SIGINT', stop);
process.on('SIGTERM', stop);

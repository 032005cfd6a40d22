import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

const root = fileURLToPath(new URL('..', import.meta.url));
const keyFile = fileURLToPath(new URL('./makefile.test.ts', import.meta.url));  // any existing file
// The development deployment with a release server of its own, as a shop's deployment names one.
const deploymentFile = join(mkdtempSync(join(tmpdir(), 'tarvo-makefile-')), 'deployment.json');
writeFileSync(
  deploymentFile,
  JSON.stringify({ ...JSON.parse(readFileSync(new URL('../native/deployment.dev.json', import.meta.url), 'utf8')), updater_endpoint: 'https://releases.tarvo.test/caisse/latest.json' }),
);

// Runs make in the repository with only the given TARVO_* settings, apart from any make this
// suite runs under (whose flags would carry its command-line settings); `-n` prints the
// recipes (sub-makes still run, printing theirs) without building anything.
const inherited = /^(TARVO_|MAKE|MFLAGS$)/;
function make(args: string[], settings: Record<string, string> = {}) {
  const env = Object.fromEntries(Object.entries(process.env).filter(([name]) => !inherited.test(name)));
  const run = spawnSync('make', ['--no-print-directory', ...args], { cwd: root, env: { ...env, ...settings }, encoding: 'utf8' });
  return { status: run.status, out: run.stdout + run.stderr };
}

describe('the service address of the interface builds', () => {
  it.each(['run', 'test', 'bench'])('make %s builds for the local stand-in', (goal) => {
    const { status, out } = make(['-n', goal]);
    expect(status).toBe(0);
    expect(out).toContain('VITE_TARVO_API_BASE=http://localhost:3333 npm run build');
  });

  it.each(['run', 'test'])('make %s builds the till trusting the release key made on this machine', (goal) => {
    const { out } = make(['-n', goal]);
    expect(out).toContain('tools/dev-release.sh deployment');
    expect(out).toContain('-DTARVO_DEPLOYMENT=' + root + 'build/dev-release/deployment.json');
  });

  it('any other build refuses to start without an address', () => {
    const { status, out } = make(['interface']);
    expect(status).toBe(2);
    expect(out).toContain('TARVO_API_BASE');
    expect(out).not.toContain('npm run build');
  });

  it.each([
    ['no service address', {}, 'TARVO_API_BASE must name'],
    ['a plain HTTP address', { TARVO_API_BASE: 'http://localhost:3333' }, "service's HTTPS address"],
    ['no deployment file', { TARVO_API_BASE: 'https://service.example' }, 'TARVO_DEPLOYMENT must name'],
    ['no key', { TARVO_API_BASE: 'https://service.example', TARVO_DEPLOYMENT: deploymentFile }, 'TARVO_RELEASE_KEY must name'],
  ])('make release refuses with %s', (_, settings, message) => {
    const { status, out } = make(['-n', 'release'], settings);
    expect(status).toBe(2);
    expect(out).toContain(message);
    expect(out).not.toContain('npm run build');
  });

  it('make release builds for the address it is given and signs with the key it is given', () => {
    const { status, out } = make(['-n', 'release'], {
      TARVO_API_BASE: 'https://service.example',
      TARVO_DEPLOYMENT: deploymentFile,
      TARVO_RELEASE_KEY: keyFile,
    });
    expect(status).toBe(0);
    // The release folder is the folder of the deployment's update manifest.
    expect(out).toMatch(/VITE_TARVO_API_BASE=https:\/\/service\.example VITE_TARVO_RELEASE_FOLDER=https:\/\/releases\.tarvo\.test\/caisse npm run build/);
    expect(out).toContain(`--key "${keyFile}"`);
    expect(out).not.toContain('localhost:3333');
  });
});

import { spawn, type ChildProcess } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const repository = resolve(import.meta.dirname, '..', '..');
const DEMO_EMAIL = 'owner@demo.tarvo.test';

/** The stand-in as `make run` starts it, on a fresh data folder; it can be stopped and started again. */
export class StandinProcess {
  readonly dataDir = mkdtempSync(join(tmpdir(), 'tarvo-e2e-standin-'));
  readonly password = randomBytes(12).toString('base64url');
  private child: ChildProcess | null = null;

  constructor(readonly port: number) {}

  get url(): string {
    return `http://127.0.0.1:${this.port}`;
  }

  async start(): Promise<void> {
    const child = spawn(process.execPath, ['--import', 'tsx', join(repository, 'standin', 'src', 'main.ts')], {
      cwd: repository,
      env: {
        ...process.env,
        TARVO_STANDIN_PORT: String(this.port),
        TARVO_STANDIN_DATA: this.dataDir,
        TARVO_STANDIN_DEMO_PASSWORD: this.password,
      },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    this.child = child;
    let output = '';
    await new Promise<void>((resolveStart, reject) => {
      const timer = setTimeout(() => reject(new Error(`the stand-in did not start:\n${output}`)), 30_000);
      const read = (chunk: Buffer) => {
        output += chunk.toString();
        if (output.includes('standin: listening')) {
          clearTimeout(timer);
          resolveStart();
        }
      };
      child.stdout!.on('data', read);
      child.stderr!.on('data', read);
      child.once('exit', (code) => {
        clearTimeout(timer);
        reject(new Error(`the stand-in exited with ${code}:\n${output}`));
      });
    });
  }

  async stop(): Promise<void> {
    const child = this.child;
    this.child = null;
    if (!child || child.exitCode !== null) return;
    await new Promise<void>((resolveStop) => {
      child.once('exit', () => resolveStop());
      child.kill('SIGTERM');
    });
  }

  async dispose(): Promise<void> {
    await this.stop();
    rmSync(this.dataDir, { recursive: true, force: true });
  }

  /** Signs the demo owner in and answers the session token. */
  async signIn(): Promise<string> {
    const response = await fetch(`${this.url}/auth/login`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ email: DEMO_EMAIL, password: this.password }),
    });
    if (!response.ok) throw new Error(`demo sign-in failed: ${response.status} ${await response.text()}`);
    return ((await response.json()) as { access_token: string }).access_token;
  }
}

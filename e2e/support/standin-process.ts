import { spawn, type ChildProcess } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const repository = resolve(import.meta.dirname, '..', '..');
export const DEMO_EMAIL = 'owner@demo.tarvo.test';

/** The stand-in as `make run` starts it, on a fresh data folder; it can be stopped and started again. */
export class StandinProcess {
  readonly dataDir = mkdtempSync(join(tmpdir(), 'tarvo-e2e-standin-'));
  readonly password = randomBytes(12).toString('base64url');
  /** The demo operator's code. */
  readonly pin = '2468';
  private child: ChildProcess | null = null;

  /**
   * `settings`: the stand-in's own settings (its README lists them) on top of the usual ones, for
   * every start; a test may change them before it starts the stand-in again.
   */
  constructor(
    readonly port: number,
    public settings: Record<string, string> = {},
  ) {}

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
        TARVO_STANDIN_DEMO_PIN: this.pin,
        TARVO_STANDIN_TEST_ROUTES: '1',
        // Code checks at the real scrypt cost would make every sign-in and hand-over slow on a busy machine.
        TARVO_STANDIN_HASH_COST: '1024',
        // Any free port: a stand-in of the developer's own may hold the usual one.
        TARVO_STANDIN_DOCUMENT_PORT: '0',
        ...this.settings,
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

  private async post<T>(path: string, body: unknown): Promise<T> {
    const response = await fetch(`${this.url}${path}`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(body),
    });
    if (!response.ok) throw new Error(`${path} failed: ${response.status} ${await response.text()}`);
    return (await response.json()) as T;
  }

  /** The code last e-mailed to an address, as the test routes show it. */
  async lastCodeSentTo(to: string): Promise<string> {
    const response = await fetch(`${this.url}/testing/outbox?to=${encodeURIComponent(to)}`);
    const mails = (await response.json()) as { code: string }[];
    if (mails.length === 0) throw new Error(`nothing was sent to ${to}`);
    return mails.at(-1)!.code;
  }

  /** A call of the service as a signed-in user. */
  async callAs<T>(token: string, path: string, body: unknown): Promise<T> {
    const response = await fetch(`${this.url}${path}`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
      body: JSON.stringify(body),
    });
    if (!response.ok) throw new Error(`${path} failed: ${response.status} ${await response.text()}`);
    const text = await response.text();
    return (text ? JSON.parse(text) : undefined) as T;
  }

  /** Signs the demo owner in to the first of their shops and answers the session token. */
  async signIn(): Promise<string> {
    const reply = await this.post<{ access_token?: string; ticket?: string; establishments?: { id: string }[] }>('/auth/login', {
      email: DEMO_EMAIL,
      password: this.password,
    });
    if (reply.access_token) return reply.access_token;
    const picked = await this.post<{ access_token: string }>('/auth/login/establishment', {
      ticket: reply.ticket,
      establishment_id: reply.establishments![0]!.id,
    });
    return picked.access_token;
  }
}

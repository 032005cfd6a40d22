import { spawn, type ChildProcessWithoutNullStreams } from 'node:child_process';
import { existsSync } from 'node:fs';
import { resolve } from 'node:path';
import { createInterface } from 'node:readline';

const repository = resolve(import.meta.dirname, '..', '..');

/** The native build's LAN server fixture (`make build` makes it), or `TARVO_LAN_FIXTURE`. */
function fixturePath(): string {
  const path = process.env.TARVO_LAN_FIXTURE ?? resolve(repository, 'build/native/tests/lan_display_fixture');
  if (!existsSync(path)) throw new Error(`no LAN display fixture at ${path}: build the native side first (make test, or make build TARVO_API_BASE=…)`);
  return path;
}

export interface LanLine {
  ready?: { port: number };
  event?: string;
  payload?: { client?: string; body?: string; clients?: unknown[] };
  pairing?: { code: string; expiresAtMs: number };
  rekeyed?: boolean;
  error?: string;
}

/** The real native LAN display server on 127.0.0.1, serving the built display page; ends with its input. */
export class LanDisplayServer {
  readonly lines: LanLine[] = [];
  private waiters: (() => void)[] = [];
  private constructor(
    private readonly child: ChildProcessWithoutNullStreams,
    readonly origin: string,
  ) {}

  static async start(key: string): Promise<LanDisplayServer> {
    const child = spawn(fixturePath(), [key], { stdio: ['pipe', 'pipe', 'pipe'] });
    const lines: LanLine[] = [];
    const reader = createInterface({ input: child.stdout });
    let server: LanDisplayServer | undefined;
    const ready = new Promise<number>((resolveReady, reject) => {
      child.once('exit', (code) => reject(new Error(`the LAN display fixture ended with ${code}`)));
      reader.on('line', (text) => {
        const line = JSON.parse(text) as LanLine;
        if (line.ready) return resolveReady(line.ready.port);
        if (server) server.push(line);
        else lines.push(line);
      });
    });
    server = new LanDisplayServer(child, `http://127.0.0.1:${await ready}`);
    for (const line of lines) server.push(line);
    return server;
  }

  private push(line: LanLine) {
    this.lines.push(line);
    for (const wake of this.waiters.splice(0)) wake();
  }

  /** Waits for a line that `match` accepts (seen already or to come). */
  async waitFor(match: (line: LanLine) => boolean, timeoutMs = 10_000): Promise<LanLine> {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const found = this.lines.find(match);
      if (found) return found;
      if (Date.now() > deadline) throw new Error('the LAN display server did not say what was awaited');
      await new Promise<void>((wake) => {
        this.waiters.push(wake);
        setTimeout(wake, 200);
      });
    }
  }

  /** Messages the displays sent to the till, parsed. */
  toTill(): { client: string; message: { type: string; [field: string]: unknown } }[] {
    return this.lines
      .filter((line) => line.event === 'customer-display:lan-to-till')
      .map((line) => ({ client: line.payload!.client!, message: JSON.parse(line.payload!.body!) }));
  }

  command(command: Record<string, unknown>): void {
    this.child.stdin.write(`${JSON.stringify(command)}\n`);
  }

  async stop(): Promise<void> {
    const ended = new Promise((resolveEnd) => this.child.once('exit', resolveEnd));
    this.child.stdin.end();
    await ended;
  }
}

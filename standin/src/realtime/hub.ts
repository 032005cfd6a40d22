import { randomBytes } from 'node:crypto';
import type { ServerResponse } from 'node:http';
import type { ChangeKind } from '@tarvo/caisse-core';

export type { ChangeKind };

export interface ChangeEvent {
  v: 1;
  kind: ChangeKind;
  establishmentId: string;
  terminalId?: string;
}

/** Platform notices: a new release asks the tills to check for it. */
export type PlatformEventKind = 'app_update.available';

const TICKET_LIFETIME_MS = 60_000;
const KEEPALIVE_MS = 25_000;

interface Ticket {
  establishmentId: string;
  expiresAt: number;
}

/** Tells the open event streams of a shop what changed; one stream per connected till. */
export class RealtimeHub {
  private readonly streams = new Map<string, Set<ServerResponse>>();
  private readonly tickets = new Map<string, Ticket>();

  constructor(private readonly now: () => number = Date.now) {}

  issueTicket(establishmentId: string): string {
    this.dropExpiredTickets();
    const ticket = randomBytes(24).toString('base64url');
    this.tickets.set(ticket, { establishmentId, expiresAt: this.now() + TICKET_LIFETIME_MS });
    return ticket;
  }

  /** A ticket opens one stream, once, before it expires; answers the shop it was issued for. */
  redeemTicket(ticket: string): string | null {
    const found = this.tickets.get(ticket);
    this.tickets.delete(ticket);
    return found && found.expiresAt > this.now() ? found.establishmentId : null;
  }

  open(establishmentId: string, response: ServerResponse): void {
    response.writeHead(200, {
      'Content-Type': 'text/event-stream',
      'Cache-Control': 'no-cache',
      Connection: 'keep-alive',
    });
    response.write(': connected\n\n');
    const shopStreams = this.streams.get(establishmentId) ?? new Set<ServerResponse>();
    this.streams.set(establishmentId, shopStreams);
    shopStreams.add(response);
    const keepalive = setInterval(() => response.write(': keepalive\n\n'), KEEPALIVE_MS);
    keepalive.unref();
    response.on('close', () => {
      clearInterval(keepalive);
      shopStreams.delete(response);
    });
  }

  publish(event: ChangeEvent): void {
    const line = `data: ${JSON.stringify(event)}\n\n`;
    for (const response of this.streams.get(event.establishmentId) ?? []) response.write(line);
  }

  /** A notice for every connected till, whatever its shop. */
  publishPlatform(kind: PlatformEventKind): void {
    const line = `data: ${JSON.stringify({ v: 1, scope: 'platform', kind })}\n\n`;
    for (const shopStreams of this.streams.values()) for (const response of shopStreams) response.write(line);
  }

  closeAll(): void {
    for (const shopStreams of this.streams.values()) for (const response of shopStreams) response.end();
    this.streams.clear();
  }

  private dropExpiredTickets(): void {
    const now = this.now();
    for (const [ticket, { expiresAt }] of this.tickets) if (expiresAt <= now) this.tickets.delete(ticket);
  }
}

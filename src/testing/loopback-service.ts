import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';

export interface ArrivedRequest {
  /** Method and path, e.g. `POST /auth/login`. */
  path: string;
  /** The full request target, query included. */
  url: string;
  body: string;
  authorization?: string;
  ifNoneMatch?: string;
}

export interface PlannedAnswer {
  status: number;
  body?: unknown;
  delayMs?: number;
  /** Headers beside the JSON content type (a file's `Content-Disposition`). */
  headers?: Record<string, string>;
}

/** A real HTTP service on loopback for interface tests: answers as planned, records what arrived. */
export async function startLoopbackService(answer: (request: ArrivedRequest) => PlannedAnswer) {
  const arrived: ArrivedRequest[] = [];
  const server = createServer((request, response) => {
    let body = '';
    request.on('data', (chunk: Buffer) => (body += chunk.toString()));
    request.on('end', () => {
      const received = {
        path: `${request.method} ${(request.url ?? '').split('?')[0]}`,
        url: request.url ?? '',
        body,
        authorization: request.headers.authorization,
        ifNoneMatch: request.headers['if-none-match'],
      };
      arrived.push(received);
      const planned = answer(received);
      setTimeout(() => {
        response.writeHead(planned.status, { 'Content-Type': 'application/json', ...planned.headers });
        response.end(planned.body === undefined ? '' : JSON.stringify(planned.body));
      }, planned.delayMs ?? 0);
    });
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${(server.address() as AddressInfo).port}`,
    arrived,
    close: () => new Promise<void>((resolve) => server.close(() => resolve())),
  };
}

import type { RunningStandin } from './fixture.ts';

/** Opens the shop's change stream as the owner would. */
export async function openChangeStream(standin: RunningStandin): Promise<Response> {
  const response = await standin.request('/realtime/ticket', { method: 'POST', token: standin.token() });
  const { ticket } = (await response.json()) as { ticket: string };
  return fetch(`${standin.url}/realtime/stream?ticket=${encodeURIComponent(ticket)}`);
}

/** Reads Server-Sent Events data lines until `count` arrived. */
export async function readEvents(response: Response, count: number): Promise<unknown[]> {
  const reader = response.body!.pipeThrough(new TextDecoderStream()).getReader();
  const events: unknown[] = [];
  let buffered = '';
  while (events.length < count) {
    const { value, done } = await reader.read();
    if (done) break;
    buffered += value;
    const blocks = buffered.split('\n\n');
    buffered = blocks.pop()!;
    for (const block of blocks) if (block.startsWith('data: ')) events.push(JSON.parse(block.slice(6)));
  }
  await reader.cancel();
  return events;
}

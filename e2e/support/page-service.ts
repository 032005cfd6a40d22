import type { Page } from 'playwright-core';

/** A call of the service from inside the page, with the till's own session and register. */
export function callFromPage<T>(page: Page, serviceUrl: string, path: string, body?: unknown): Promise<{ status: number; body: T }> {
  return page.evaluate(
    async ([url, path, body]) => {
      const headers: Record<string, string> = {
        Authorization: `Bearer ${sessionStorage.getItem('jwt')}`,
        'X-Register': localStorage.getItem('tarvo.caisse.registerToken') ?? '',
        'Content-Type': 'application/json',
      };
      const response = await fetch(`${url}${path}`, body === undefined ? { headers } : { method: 'POST', headers, body: JSON.stringify(body) });
      return { status: response.status, body: (await response.json()) as T };
    },
    [serviceUrl, path, body] as const,
  );
}

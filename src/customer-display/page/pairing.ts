import { isDisplayKey } from './display-key';

export type PairingOutcome = { key: string } | { error: 'pair_invalid' | 'pair_unreachable' };

/** Trades the till's 6-digit code for the display key: 403 is a wrong code, anything else unusable means the till is out of reach. */
export async function pairWithCode(code: string, post: (body: string) => Promise<{ status: number; json(): Promise<unknown> }>): Promise<PairingOutcome> {
  try {
    const answer = await post(JSON.stringify({ code }));
    if (answer.status === 403) return { error: 'pair_invalid' };
    if (answer.status < 200 || answer.status > 299) return { error: 'pair_unreachable' };
    const body = (await answer.json()) as { secret?: unknown } | null;
    return isDisplayKey(body?.secret) ? { key: body.secret } : { error: 'pair_unreachable' };
  } catch {
    return { error: 'pair_unreachable' };
  }
}

export const postPairing = (body: string) => fetch('/pair', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body, cache: 'no-store' });

import type { CautionCapture, CautionInput, CautionRecord } from '@tarvo/caisse-core';
import { pathPart } from '../../catalogue/products.api.ts';
import { callService, callServiceAnswer } from '../../services/remote-call.ts';

export const takeDeposit = (body: CautionInput) => callService<CautionRecord>('/cautions', { body });

export const readDeposit = (id: string) => callService<CautionRecord>(`/cautions/${pathPart(id)}`);

/** This till's card deposit still awaiting its card, for the order; none when nothing waits. */
export async function pendingDeposit(orderId: string): Promise<CautionRecord | null> {
  return (await callService<CautionRecord | undefined>(`/cautions/pending?${new URLSearchParams({ order_id: orderId })}`)) ?? null;
}

export const cancelDeposit = (id: string) => callService<CautionRecord>(`/cautions/${pathPart(id)}/cancel`, { body: {} });

/** A settlement the service answers now (done) or later (202: in progress, the deposit read again shows its end). */
export type Settlement = { state: 'done' | 'in_progress'; deposit: CautionRecord };

async function settle(path: string, body: unknown): Promise<Settlement> {
  const answer = await callServiceAnswer<CautionRecord>(path, { body });
  return { state: answer.status === 202 ? 'in_progress' : 'done', deposit: answer.body };
}

export const releaseDeposit = (id: string) => settle(`/cautions/${pathPart(id)}/release`, {});

export const captureDeposit = (id: string, body: CautionCapture) => settle(`/cautions/${pathPart(id)}/capture`, body);

import type { VerifyResult } from '@tarvo/caisse-core';
import { callService } from '../../services/remote-call.ts';

/** Two days, `YYYY-MM-DD`, either left out for an open end. */
export interface VerifyPeriod {
  start_date?: string;
  end_date?: string;
}

export const verifyJournal = (period: VerifyPeriod) => callService<VerifyResult>('/journal/verify', { body: period });

export type { VerifyResult };

import { callService } from '../services/remote-call.ts';

/** The rail's count: the export proofs past their deadline. */
export const overdueVatProofCount = async () => (await callService<{ counts: { overdue: number } }>('/vat-proofs?status=overdue')).counts.overdue;

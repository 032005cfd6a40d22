import { z } from 'zod';
import { isValidPaymentFilter } from '../payments/schemes.ts';
import { checkTenderList } from '../payments/tenders.ts';

const tender = z.object(
  {
    method: z.string({ error: 'INVALID_PAYMENT_TENDERS' }),
    payment_scheme: z.string({ error: 'INVALID_PAYMENT_TENDERS' }).nullable(),
  },
  { error: 'INVALID_PAYMENT_TENDERS' },
);

/** Body of PUT /payment-tenders: the whole ordered list, judged by the shared list check. */
export const paymentTendersBodySchema = z.object({
  tenders: z
    .array(tender, { error: 'INVALID_PAYMENT_TENDERS' })
    .superRefine((tenders, context) => {
      const code = checkTenderList(tenders);
      if (code) context.addIssue({ code: 'custom', message: code });
    }),
});

export type PaymentTendersBody = z.infer<typeof paymentTendersBodySchema>;

/** A payment filter of the journal and reports: a wire method or a `method:scheme` key. */
export const paymentFilterField = () =>
  z.string({ error: 'INVALID_PAYMENT_SCHEME_FILTER' }).refine((value) => isValidPaymentFilter(value), { error: 'INVALID_PAYMENT_SCHEME_FILTER' });

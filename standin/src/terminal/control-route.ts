import { z } from 'zod';
import { ApiError } from '../http/errors.ts';
import { route } from '../http/routes.ts';
import { CARD_REFUND_OUTCOMES, queueCardRefundScripts } from './card-refunds.ts';
import { putReader, queueScripts, setDefaultReader, TERMINAL_OUTCOMES } from './scripted-terminal.ts';

const controlBody = z.object({
  readers: z
    .array(
      z.object({
        id: z.string().min(1).max(100),
        label: z.string().min(1).max(60),
        compatible: z.boolean().default(true),
        status: z.enum(['online', 'offline']).default('online'),
        busy: z.boolean().default(false),
        /** Makes it the default reader of these tills. */
        default_for: z.array(z.string().min(1)).max(20).default([]),
      }),
    )
    .max(20)
    .default([]),
  /** Scripts for the next payments started in the shop, in order. */
  next_payments: z
    .array(
      z.object({
        outcome: z.enum(TERMINAL_OUTCOMES),
        polls: z.number().int().min(1).max(1000).default(2),
        failure_code: z.string().min(1).max(80).nullable().default(null),
        lose_answer: z.boolean().default(false),
      }),
    )
    .max(50)
    .default([]),
  /** Outcomes of the next refunds asked on the cards of the shop's sales, in order. */
  next_refunds: z
    .array(z.object({ outcome: z.enum(CARD_REFUND_OUTCOMES), failure_code: z.string().min(1).max(80).nullable().default(null) }))
    .max(50)
    .default([]),
});

/** The test-only handle on the scripted terminal: a shop's readers and how its next payments go. */
export const terminalControlRoutes = [
  route({
    method: 'POST',
    path: '/testing/card-terminal',
    access: 'session',
    body: controlBody,
    handle(context) {
      if (!context.services.settings.testRoutes) throw new ApiError(404, 'NOT_FOUND');
      const session = context.session!;
      if (session.role !== 'owner') throw new ApiError(403, 'PERMISSION_DENIED');
      const { db } = context.services;
      const now = context.services.now();
      for (const reader of context.body.readers) {
        putReader(db, session.establishmentId, reader, now);
        for (const registerId of reader.default_for) {
          const till = db.prepare('SELECT 1 FROM registers WHERE id = ? AND establishment_id = ?').get(registerId, session.establishmentId);
          if (!till) throw new ApiError(404, 'TERMINAL_NOT_FOUND', registerId);
          setDefaultReader(db, registerId, reader.id);
        }
      }
      queueScripts(
        db,
        session.establishmentId,
        context.body.next_payments.map((script) => ({ outcome: script.outcome, polls: script.polls, failureCode: script.failure_code, loseAnswer: script.lose_answer })),
      );
      queueCardRefundScripts(db, session.establishmentId, context.body.next_refunds.map((script) => ({ outcome: script.outcome, failureCode: script.failure_code })));
      return { body: { readers: context.body.readers.length, queued: context.body.next_payments.length } };
    },
  }),
];

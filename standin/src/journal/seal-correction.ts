// The one writer of the sealed entries that correct how a sale or a refund was paid: what they
// hold in common, whatever they correct, from who may regularise and where it lands to the seal.

import type { CorrectionLanding } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import type { Session } from '../http/routes.ts';
import { appendEntry, type SealedEntry } from './chain.ts';

/** The daily closure that counted the corrected operation. */
export type CountingClosure = { period_type: 'daily'; closure_number: number } | null;

/** In place in the session that took the operation, or a regularisation with the drawer it moves (null: none) and the closure it refers to. */
export type SealedCorrectionLanding =
  | { kind: 'in_place'; sessionId: string }
  | { kind: 'regularisation'; tier: 'regularise_drawer' | 'regularise_neutral'; drawerSessionId: string | null; closure: CountingClosure };

/** An owner regularises, and never in training: a training drawer is the twin's and moves no real money. */
export function requireRegularisingOwner(session: Session): void {
  if (session.role !== 'owner') throw new ApiError(403, 'OWNER_ROLE_REQUIRED');
  if (session.trainingSessionId) throw new ApiError(403, 'TRAINING_NO_REGULARISATION');
}

/** Where a regularisation of an operation lands, given its seal; refused while the operation still corrects in place. */
export function regularisationLandingOf(seal: { landing: CorrectionLanding; sessionId: string | null; closure: CountingClosure }): SealedCorrectionLanding {
  if (seal.landing === 'in_place') throw new ApiError(409, 'REGULARISATION_USE_IN_PLACE');
  return { kind: 'regularisation', tier: seal.landing, drawerSessionId: seal.landing === 'regularise_drawer' ? seal.sessionId : null, closure: seal.closure };
}

export interface CorrectionEnvelope {
  establishmentId: string;
  terminalId: string;
  saleId: string;
  operatorUserId: string;
  at: Date;
  landing: SealedCorrectionLanding;
  /** The correction kind in place; a regularisation is always `settlement_regularisation`. */
  inPlaceKind: string;
  /** Where the payload names the closure a regularisation refers to. */
  closureField: string;
  payload: Record<string, unknown>;
}

/** Seals a correction on the operation's till chain, in its own transaction: amount 0, in the session its landing names. */
export function sealCorrection(db: Db, envelope: CorrectionEnvelope): SealedEntry {
  const { landing } = envelope;
  return db.transaction(() =>
    appendEntry(db, {
      establishmentId: envelope.establishmentId,
      terminalId: envelope.terminalId,
      entryType: 'correction',
      occurredAt: envelope.at.toISOString(),
      amountTotalCents: 0,
      operatorUserId: envelope.operatorUserId,
      saleId: envelope.saleId,
      cashSessionId: landing.kind === 'in_place' ? landing.sessionId : landing.drawerSessionId,
      payload: {
        correction_kind: landing.kind === 'in_place' ? envelope.inPlaceKind : 'settlement_regularisation',
        ...envelope.payload,
        ...(landing.kind === 'regularisation' ? { tier: landing.tier, moves_drawer: landing.drawerSessionId !== null, [envelope.closureField]: landing.closure } : {}),
      },
    }),
  )();
}

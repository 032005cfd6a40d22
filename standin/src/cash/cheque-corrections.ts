// The cheque register kept in step with a sale's payments when a correction rewrites them: a
// cheque still in hand follows its line, one already at the bank is never rewritten.

import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import { shopTimeZone } from '../priceRules/shop-clock.ts';
import type { CurrentPayment } from '../sales/payment-corrections.ts';
import { addCheque, syncCheques } from './cheques.ts';

interface RegisteredCheque {
  id: string;
  deposit_id: string | null;
}

const isCheque = (line: CurrentPayment) => line.method === 'check';

/** The cheque lines a new list of payments drops, and those it brings, told apart by their ids. */
function chequeLinesMoved(previous: readonly CurrentPayment[], next: readonly CurrentPayment[]) {
  const ids = (lines: readonly CurrentPayment[]) => new Set(lines.map((line) => line.id));
  const [before, after] = [ids(previous), ids(next)];
  return { gone: previous.filter((line) => isCheque(line) && !after.has(line.id)), added: next.filter((line) => isCheque(line) && !before.has(line.id)) };
}

/** The register's cheques standing for the given payment lines (each line has one once the register is in step). */
function chequesOfLines(db: Db, establishmentId: string, lineIds: readonly string[]): RegisteredCheque[] {
  syncCheques(db, establishmentId);
  const find = db.prepare('SELECT id, deposit_id FROM cheques WHERE establishment_id = ? AND payment_line_id = ? AND withdrawn_entry_id IS NULL');
  return lineIds.map((id) => find.get(establishmentId, id) as RegisteredCheque | undefined).filter((cheque) => cheque !== undefined);
}

/**
 * The cheque lines among those a correction reverses. A cheque on a deposit slip (or back from
 * the bank rejected) went with its slip: a correction touching one is refused.
 */
export function refuseDepositedCheques(db: Db, establishmentId: string, current: readonly CurrentPayment[], reverse: readonly string[]): string[] {
  const lines = current.filter((line) => isCheque(line) && reverse.includes(line.id)).map((line) => line.id);
  const deposited = chequesOfLines(db, establishmentId, lines).find((cheque) => cheque.deposit_id !== null);
  if (deposited) throw new ApiError(409, 'CHEQUE_ALREADY_DEPOSITED', deposited.id, { cheque_id: deposited.id });
  return lines;
}

/**
 * After a correction sealed as `entryId`: one cheque line rewritten into one other is the same
 * cheque at its new amount; otherwise each dropped line's cheque leaves the register and each new
 * cheque line enters it. Run inside the correction's transaction, after `refuseDepositedCheques`.
 */
export function followCorrectedCheques(
  db: Db,
  write: { establishmentId: string; sale: { id: string; created_at: string }; previous: readonly CurrentPayment[]; next: readonly CurrentPayment[]; entryId: string },
): void {
  const { gone, added } = chequeLinesMoved(write.previous, write.next);
  const cheques = chequesOfLines(db, write.establishmentId, gone.map((line) => line.id));
  if (cheques.length === 1 && gone.length === 1 && added.length === 1) {
    db.prepare('UPDATE cheques SET amount_cents = ?, payment_line_id = ? WHERE id = ?').run(added[0]!.amount_cents, added[0]!.id, cheques[0]!.id);
    return;
  }
  for (const cheque of cheques) db.prepare('UPDATE cheques SET withdrawn_entry_id = ? WHERE id = ?').run(write.entryId, cheque.id);
  const zone = shopTimeZone(db, write.establishmentId);
  for (const line of added) {
    addCheque(db, zone, { establishmentId: write.establishmentId, lineId: line.id, saleId: write.sale.id, amountCents: line.amount_cents, number: line.cheque_number, takenAt: write.sale.created_at });
  }
}

// The export proofs an export sale awaits: listed with their deadline and the VAT at stake, proven
// by a document, or regularised by the owner, which seals a correction of the sale's VAT in the
// journal. The figures come from the sale's sealed entry, never from the request.

import { splitTtc, type CurrencyCode } from '@tarvo/caisse-core';
import { tillOf } from '../cash/sessions.ts';
import { ApiError } from '../http/errors.ts';
import { route, type RouteContext } from '../http/routes.ts';
import { appendEntry } from '../journal/chain.ts';
import { shopCurrency } from '../sales/record-sale.ts';
import { attachDocument, UPLOAD_LIMIT } from '../stock/document-routes.ts';

export const VAT_PROOF_DOCUMENT_KIND = 'vat_proof';
const STATUSES = ['awaiting', 'proven', 'regularised', 'overdue'] as const;

interface ProofRow {
  id: string;
  sale_id: string;
  deadline_at: string;
  status: 'awaiting' | 'proven' | 'regularised';
  proven_at: string | null;
  document_id: string | null;
  regularised_at: string | null;
  regularisation_entry_id: string | null;
  receipt_number: string;
  sold_at: string;
  terminal_id: string;
  cash_session_id: string | null;
  payload: string;
}

interface SealedRate {
  vat_rate: number;
  ht_cents: number;
  ttc_cents: number;
}

const PROOF_QUERY = `SELECT p.id, p.sale_id, p.deadline_at, p.status, p.proven_at, p.document_id, p.regularised_at, p.regularisation_entry_id,
    s.receipt_number, e.occurred_at AS sold_at, e.terminal_id, e.cash_session_id, e.payload
  FROM vat_proofs p JOIN sales s ON s.id = p.sale_id JOIN journal_entries e ON e.id = s.journal_entry_id
  WHERE p.establishment_id = ?`;

/** The VAT the collected amounts hold at their rates: what the shop owes once the exemption falls. */
function vatDueOf(byRate: readonly SealedRate[], currency: CurrencyCode) {
  const rates = byRate.map((rate) => ({ vat_rate: rate.vat_rate, collected_cents: rate.ttc_cents, vat_cents: splitTtc(rate.ttc_cents, rate.vat_rate, currency).vatCents }));
  return { rates, vatCents: rates.reduce((sum, rate) => sum + rate.vat_cents, 0) };
}

function present(row: ProofRow, currency: CurrencyCode, now: Date) {
  const sealed = JSON.parse(row.payload) as { by_rate: SealedRate[]; total_ht_cents: number; total_ttc_cents: number };
  const due = vatDueOf(sealed.by_rate, currency);
  return {
    id: row.id,
    sale_id: row.sale_id,
    receipt_number: row.receipt_number,
    sold_at: row.sold_at,
    amount_ht_cents: sealed.total_ht_cents,
    collected_cents: sealed.total_ttc_cents,
    by_rate: due.rates,
    status: row.status,
    overdue: row.status === 'awaiting' && Date.parse(row.deadline_at) < now.getTime(),
    deadline_at: row.deadline_at,
    proven_at: row.proven_at,
    regularised_at: row.regularised_at,
    has_document: row.document_id !== null,
    // What the shop would owe (awaiting) or owes (regularised); nothing once proven.
    outstanding_vat_cents: row.status === 'proven' ? 0 : due.vatCents,
  };
}

function proofOf(context: RouteContext<unknown>): ProofRow {
  const row = context.services.db.prepare(`${PROOF_QUERY} AND p.id = ?`).get(context.session!.establishmentId, context.params.id) as ProofRow | undefined;
  if (!row) throw new ApiError(404, 'VAT_PROOF_NOT_FOUND');
  return row;
}

const presentOne = (context: RouteContext<unknown>, row: ProofRow) =>
  present(row, shopCurrency(context.services.db, context.session!.establishmentId), context.services.now());

function awaitingProof(context: RouteContext<unknown>): ProofRow {
  const row = proofOf(context);
  if (row.status !== 'awaiting') throw new ApiError(409, 'VAT_PROOF_NOT_AWAITING', row.status);
  return row;
}

export const vatProofRoutes = [
  route({
    method: 'GET',
    path: '/vat-proofs',
    access: 'session',
    permission: 'can_view_journal',
    handle(context) {
      const wanted = context.query.get('status');
      if (wanted !== null && !(STATUSES as readonly string[]).includes(wanted)) throw new ApiError(400, 'INVALID_VAT_PROOF_STATUS');
      const shop = context.session!.establishmentId;
      const currency = shopCurrency(context.services.db, shop);
      const now = context.services.now();
      const all = (context.services.db.prepare(`${PROOF_QUERY} ORDER BY p.deadline_at, p.id`).all(shop) as ProofRow[]).map((row) => present(row, currency, now));
      const counts = {
        overdue: all.filter((proof) => proof.overdue).length,
        awaiting: all.filter((proof) => proof.status === 'awaiting').length,
        proven: all.filter((proof) => proof.status === 'proven').length,
        regularised: all.filter((proof) => proof.status === 'regularised').length,
      };
      const items = wanted === null ? all : all.filter((proof) => (wanted === 'overdue' ? proof.overdue : proof.status === wanted));
      return { body: { items, counts } };
    },
  }),
  route({
    method: 'POST',
    path: '/vat-proofs/:id/prove',
    access: 'session',
    permission: 'can_view_journal',
    upload: { limitBytes: UPLOAD_LIMIT },
    handle(context) {
      const row = awaitingProof(context);
      const attached = attachDocument(context, VAT_PROOF_DOCUMENT_KIND, 'vat_proof.changed');
      context.services.db
        .prepare("UPDATE vat_proofs SET status = 'proven', proven_at = ?, document_id = ? WHERE id = ?")
        .run(context.services.now().toISOString(), attached.body.id, row.id);
      return { body: presentOne(context, proofOf(context)) };
    },
  }),
  route({
    method: 'GET',
    path: '/vat-proofs/:id/document',
    access: 'session',
    permission: 'can_view_journal',
    handle(context) {
      const row = proofOf(context);
      if (!row.document_id) throw new ApiError(404, 'VAT_PROOF_DOCUMENT_NOT_FOUND');
      return { body: { url: `/stock-documents/${encodeURIComponent(row.document_id)}/content` } };
    },
  }),
  route({
    method: 'POST',
    path: '/vat-proofs/:id/regularise',
    access: 'session',
    handle(context) {
      const { services, session } = context;
      // Turning an exempt sale into a taxed one is the owner's decision.
      if (session!.role !== 'owner') throw new ApiError(403, 'VAT_REGULARISATION_FORBIDDEN');
      const row = awaitingProof(context);
      const proof = presentOne(context, row);
      const at = services.now().toISOString();
      const entry = appendEntry(services.db, {
        establishmentId: session!.establishmentId,
        terminalId: context.register ? tillOf(context) : row.terminal_id,
        entryType: 'correction',
        occurredAt: at,
        // The sale's takings stand as they are: the VAT comes out of them, the customer pays nothing more.
        amountTotalCents: 0,
        operatorUserId: session!.userId,
        saleId: row.sale_id,
        payload: {
          correction_kind: 'vat_regularisation',
          receipt_number: row.receipt_number,
          vat_treatment: 'export',
          vat_due_cents: proof.outstanding_vat_cents,
          by_rate: proof.by_rate,
        },
      });
      services.db.prepare("UPDATE vat_proofs SET status = 'regularised', regularised_at = ?, regularisation_entry_id = ? WHERE id = ?").run(at, entry.id, row.id);
      context.changed('vat_proof.changed');
      return { body: { ...presentOne(context, proofOf(context)), correction_entry_id: entry.id } };
    },
  }),
];

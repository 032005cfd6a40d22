// The documents a customer signs, read from the service's own records: what the till shows the
// customer is rebuilt here, and its hash is the one a signature must name to be recorded.

import { createHash } from 'node:crypto';
import { canonicalJson, type SignatureKind } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import { customerOf, type Customer } from '../customers/customers.ts';
import { saleOfShop } from '../documents/receipts/sale-receipt.ts';

export interface SubjectDocument {
  snapshotHash: string;
  revision: number | null;
  customerName: string;
  customerEmail: string | null;
  title: string;
  summary: string[];
  consentText: string;
  locale: string;
}

type Texts = { title: Record<'bike_handover' | 'equipment_handover', string>; receipt: string; consent: string; quantity: string };

const TEXTS: Record<'fr' | 'en', Texts> = {
  fr: {
    title: { bike_handover: 'Remise de l’article', equipment_handover: 'Remise du matériel' },
    receipt: 'Ticket {{number}} du {{date}}',
    consent: 'Je confirme avoir reçu les articles ci-dessus en bon état.',
    quantity: '{{quantity}} × {{name}}',
  },
  en: {
    title: { bike_handover: 'Handover of the article', equipment_handover: 'Handover of the equipment' },
    receipt: 'Receipt {{number}} of {{date}}',
    consent: 'I confirm I have received the articles above in good condition.',
    quantity: '{{quantity}} × {{name}}',
  },
};

const fill = (text: string, values: Record<string, string>) => text.replace(/\{\{(\w+)\}\}/g, (_, name: string) => values[name] ?? '');

export const customerNameOf = (customer: Customer | null): string =>
  customer ? (customer.customer_type === 'company' && customer.company_name ? customer.company_name : [customer.first_name, customer.last_name].filter(Boolean).join(' ')) : '';

const hashOf = (value: unknown) => createHash('sha256').update(canonicalJson(value)).digest('hex');

interface LineRow {
  id: string;
  product_name: string;
  variant_label: string | null;
  custom_label: string | null;
  quantity: number;
}

/** A recorded sale's hand-over: its articles as sold, for the customer who bought them. */
function saleHandover(db: Db, establishmentId: string, kind: 'bike_handover' | 'equipment_handover', saleId: string, declined: readonly string[]): SubjectDocument {
  const sale = saleOfShop(db, establishmentId, saleId);
  const lines = db
    .prepare('SELECT id, product_name, variant_label, custom_label, quantity FROM sale_lines WHERE sale_id = ? ORDER BY position')
    .all(sale.id) as LineRow[];
  const { locale } = db.prepare('SELECT locale FROM establishments WHERE id = ?').get(establishmentId) as { locale: string };
  const language = locale === 'fr' ? 'fr' : 'en';
  const texts = TEXTS[language];
  const customer = customerOf(db, establishmentId, sale.customer_id);
  const date = sale.created_at.slice(0, 10);
  const articles = lines.map((line) => fill(texts.quantity, { quantity: String(line.quantity), name: [line.custom_label ?? line.product_name, line.variant_label].filter(Boolean).join(' ') }));
  return {
    snapshotHash: hashOf({ kind, subject_id: sale.id, receipt_number: sale.receipt_number, created_at: sale.created_at, lines, declined: [...declined].sort() }),
    revision: null,
    customerName: customerNameOf(customer),
    customerEmail: customer?.email ?? null,
    title: texts.title[kind],
    summary: [fill(texts.receipt, { number: sale.receipt_number, date }), ...articles],
    consentText: texts.consent,
    locale: language,
  };
}

/** The document of this kind and subject in the shop; a subject of another shop is not found. */
export function subjectDocument(db: Db, establishmentId: string, kind: SignatureKind, subjectId: string, declined: readonly string[] = []): SubjectDocument {
  switch (kind) {
    case 'bike_handover':
    case 'equipment_handover':
      try {
        return saleHandover(db, establishmentId, kind, subjectId, declined);
      } catch (error) {
        if (error instanceof ApiError && error.code === 'SALE_NOT_FOUND') throw new ApiError(404, 'SIGNATURE_SUBJECT_NOT_FOUND');
        throw error;
      }
    default:
      // Work orders, quotes and the trade-in register are not kept by this service.
      throw new ApiError(422, 'SIGNATURE_KIND_NOT_SUPPORTED', kind);
  }
}

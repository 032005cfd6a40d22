import { formatAmount } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import type { Services } from '../http/routes.ts';
import { publishDocumentFile, type DocumentRow } from '../catalogue/products/media.ts';
import type { Customer } from '../customers/customers.ts';
import type { RefundEntry } from '../documents/receipts/refund-receipt.ts';
import type { SaleRow } from '../documents/receipts/sale-receipt.ts';
import { establishmentLegalOf, establishmentLocaleOf } from '../routes/legal-identity.ts';
import { shopCurrency } from '../sales/record-sale.ts';
import { isLanguage, type Language } from '@tarvo/caisse-core';
import { builtInTexts, renderMailHtml, substitute, variablesOf, type MailContent, type MailLink, type MailVariable } from './compose.ts';
import { shopTextFor } from './customer-messages.ts';

// The e-mails of a sale: its receipt, and the documents of the articles it sold.

/** Product-document links in an e-mail stay valid as long as its text says. */
const DOCUMENT_LINK_SECONDS = 30 * 24 * 3600;

interface SaleMailFrame {
  locale: Language;
  shop: string;
  footer: string;
  variables: MailVariable[];
}

/** What a receipt's e-mail names: the shop, the receipt's number and its amount. */
type MailedReceipt = Pick<SaleRow, 'establishment_id' | 'receipt_number' | 'total_ttc_cents'>;

export function frameOf(db: Db, sale: MailedReceipt, customer: Customer | null): SaleMailFrame {
  const shopLocale = establishmentLocaleOf(db, sale.establishment_id).locale;
  const locale = [customer?.locale, shopLocale].find(isLanguage) ?? 'fr';
  const legal = establishmentLegalOf(db, sale.establishment_id);
  const { name } = db.prepare('SELECT name FROM establishments WHERE id = ?').get(sale.establishment_id) as { name: string };
  const shop = legal.commercial_name || name;
  const footer = [shop, legal.address_line1, [legal.postal_code, legal.city].filter(Boolean).join(' ')].filter(Boolean).join(' · ');
  const variables = variablesOf({
    first_name: customer?.first_name ?? '',
    number: sale.receipt_number,
    amount: formatAmount(sale.total_ttc_cents, shopCurrency(db, sale.establishment_id), locale),
    shop,
  });
  return { locale, shop, footer, variables };
}

export interface SaleMail {
  frame: SaleMailFrame;
  /** As the user edits them: tokens stand for the values. */
  subject: string;
  message: string | null;
  attachments: string[];
  links: MailLink[];
}

/** The finished e-mail: tokens replaced, laid out. */
export function renderSaleMail(mail: SaleMail): { subject: string; html: string } {
  const { frame } = mail;
  const subject = substitute(mail.subject, frame.variables);
  const content: MailContent = {
    locale: frame.locale,
    shop: frame.shop,
    footer: frame.footer,
    subject,
    message: substitute(mail.message ?? '', frame.variables),
    attachments: mail.attachments,
    links: mail.links,
  };
  return { subject, html: renderMailHtml(content) };
}

/** The receipt's e-mail: the shop's receipt text when it has one switched on, else the built-in one. */
export function receiptMail(db: Db, sale: MailedReceipt, customer: Customer | null): SaleMail {
  const frame = frameOf(db, sale, customer);
  const texts = builtInTexts(frame.locale);
  return {
    frame,
    subject: texts.receiptSubject,
    message: shopTextFor(db, sale.establishment_id, 'receipt', frame.locale) ?? texts.receiptMessage,
    attachments: [`${texts.receiptFile} ${sale.receipt_number}.pdf`],
    links: [],
  };
}

/** A refund's receipt goes out as a receipt: its own number, the amount handed back, its PDF attached. */
export function refundReceiptMail(db: Db, refund: RefundEntry, customer: Customer | null): SaleMail {
  const { refund_receipt_number, total_ttc_cents } = refund.payload;
  return receiptMail(db, { establishment_id: refund.establishment_id, receipt_number: refund_receipt_number, total_ttc_cents: Math.abs(total_ttc_cents) }, customer);
}

interface SoldDocument extends DocumentRow {
  product_name: string;
}

/** The documents of the sale's articles, in the order the articles were sold. */
export function soldDocuments(db: Db, sale: SaleRow): SoldDocument[] {
  return db
    .prepare(
      `SELECT d.*, p.name AS product_name FROM product_documents d
         JOIN sale_lines l ON l.product_id = d.product_id AND l.sale_id = ?
         JOIN products p ON p.id = d.product_id
        WHERE d.establishment_id = ?
        GROUP BY d.id ORDER BY MIN(l.position), d.created_at, d.id`,
    )
    .all(sale.id, sale.establishment_id) as SoldDocument[];
}

/** The product documents' e-mail: a link per document, files by signed address valid 30 days. */
export function productDocumentsMail(services: Services, sale: SaleRow, customer: Customer | null, documents: readonly SoldDocument[]): SaleMail {
  const frame = frameOf(services.db, sale, customer);
  const texts = builtInTexts(frame.locale);
  const links = documents.map((document) => ({
    label: `${document.product_name} — ${document.file_name ?? document.label ?? document.url}`,
    url: document.source === 'link' ? document.url! : publishDocumentFile(services, document, DOCUMENT_LINK_SECONDS),
  }));
  return { frame, subject: texts.documentsSubject, message: texts.documentsMessage, attachments: [], links };
}

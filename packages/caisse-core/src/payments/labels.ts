import { LANGUAGE_CODES, type Language } from '../languages/languages.ts';
import type { PaymentMethod } from './methods.ts';

/** Documents print in every language of the till. */
export const DOCUMENT_LANGUAGES = LANGUAGE_CODES;
export type DocumentLanguage = Language;

type Labels = Readonly<Record<DocumentLanguage, string>>;
type LabelledMethod = PaymentMethod | 'online';

const row = (fr: string, en: string, de: string, es: string, it: string, nl: string, pl: string, pt: string): Labels => ({ fr, en, de, es, it, nl, pl, pt });

/** Method names printed on documents. */
const LONG: Readonly<Record<LabelledMethod, Labels>> = {
  cash: row('Espèces', 'Cash', 'Bargeld', 'Efectivo', 'Contanti', 'Contant', 'Gotówka', 'Numerário'),
  card: row('Carte bancaire', 'Bank card', 'Bankkarte', 'Tarjeta bancaria', 'Carta bancaria', 'Bankkaart', 'Karta płatnicza', 'Cartão bancário'),
  card_stripe: row('Carte bancaire (TPE)', 'Bank card (terminal)', 'Bankkarte (Terminal)', 'Tarjeta bancaria (TPV)', 'Carta bancaria (POS)', 'Bankkaart (terminal)', 'Karta płatnicza (terminal)', 'Cartão bancário (TPA)'),
  app_payment: row('Paiement par appli', 'App payment', 'App-Zahlung', 'Pago por app', 'Pagamento con app', 'Betaling via app', 'Płatność aplikacją', 'Pagamento por app'),
  check: row('Chèque', 'Cheque', 'Scheck', 'Cheque', 'Assegno', 'Cheque', 'Czek', 'Cheque'),
  transfer: row('Virement', 'Bank transfer', 'Überweisung', 'Transferencia', 'Bonifico', 'Overschrijving', 'Przelew', 'Transferência'),
  credit_note: row('Avoir', 'Credit note', 'Gutschrift', 'Vale de abono', 'Nota di credito', 'Tegoedbon', 'Nota kredytowa', 'Nota de crédito'),
  meal_voucher: row('Ticket restaurant', 'Meal voucher', 'Essensgutschein', 'Vale de comida', 'Buono pasto', 'Maaltijdcheque', 'Bon żywieniowy', 'Vale de refeição'),
  holiday_voucher: row('Chèque-vacances', 'Holiday voucher', 'Feriengutschein', 'Cheque vacaciones', 'Buono vacanze', 'Vakantiecheque', 'Bon wakacyjny', 'Cheque-férias'),
  voucher: row("Bon d'achat", 'Voucher', 'Einkaufsgutschein', 'Vale de compra', 'Buono acquisto', 'Waardebon', 'Bon zakupowy', 'Vale de compras'),
  local_currency: row('Monnaie locale', 'Local currency', 'Regionalwährung', 'Moneda local', 'Moneta locale', 'Lokale munt', 'Waluta lokalna', 'Moeda local'),
  cash_rounding: row('Arrondi espèces', 'Cash rounding', 'Bargeldrundung', 'Redondeo de efectivo', 'Arrotondamento contanti', 'Afronding contant', 'Zaokrąglenie gotówki', 'Arredondamento numerário'),
  gift_card: row('Carte cadeau', 'Gift card', 'Geschenkkarte', 'Tarjeta regalo', 'Carta regalo', 'Cadeaukaart', 'Karta podarunkowa', 'Cartão-presente'),
  trade_in: row('Reprise', 'Trade-in', 'Inzahlungnahme', 'Recompra', 'Permuta', 'Inruil', 'Odkup', 'Retoma'),
  online: row('Paiement en ligne', 'Online payment', 'Online-Zahlung', 'Pago en línea', 'Pagamento online', 'Online betaling', 'Płatność online', 'Pagamento online'),
};

/** Short forms, where they differ from the long ones. */
const SHORT: Readonly<Partial<Record<LabelledMethod, Labels>>> = {
  card: row('Carte', 'Card', 'Karte', 'Tarjeta', 'Carta', 'Kaart', 'Karta', 'Cartão'),
  card_stripe: row('Carte (TPE)', 'Card (terminal)', 'Karte (Terminal)', 'Tarjeta (TPV)', 'Carta (POS)', 'Kaart (terminal)', 'Karta (terminal)', 'Cartão (TPA)'),
  online: row('En ligne', 'Online', 'Online', 'En línea', 'Online', 'Online', 'Online', 'Online'),
};

const languageOf = (language: string): DocumentLanguage => {
  const base = language.split('-')[0]?.toLowerCase();
  return (DOCUMENT_LANGUAGES as readonly string[]).includes(base ?? '') ? (base as DocumentLanguage) : 'fr';
};

/** A method's printed name in a document language (French when the language is not one of ours). */
export function paymentMethodLabel(method: string, language: string, form: 'long' | 'short' = 'long'): string {
  if (!Object.hasOwn(LONG, method)) return method;
  const key = method as LabelledMethod;
  const labels = (form === 'short' ? SHORT[key] : undefined) ?? LONG[key];
  return labels[languageOf(language)];
}

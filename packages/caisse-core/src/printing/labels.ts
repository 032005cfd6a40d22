// Fixed texts of the receipts the till lays out, in the eight document languages. A "{0}" is
// filled by the layout (a currency code, a date, a name).
import type { DocumentLanguage } from '../payments/labels.ts';
import type { ExemptTreatment } from '../vat/vocabulary.ts';

type Table<Key extends string> = Readonly<Record<DocumentLanguage, Readonly<Record<Key, string>>>>;

export type ReceiptLabelKey =
  | 'date' | 'receiptNumber' | 'seller' | 'exchangeReturn' | 'bookingPaid' | 'bookingRest' | 'ecoPart' | 'identifiers'
  | 'articleCount' | 'totalBeforeDiscount' | 'lineDiscounts' | 'total' | 'change' | 'vatBreakdown' | 'vatCode' | 'vatRate'
  | 'exclTax' | 'vat' | 'inclTax' | 'vatTotal';
export type ReceiptLabels = Readonly<Record<ReceiptLabelKey, string>>;

export const RECEIPT_LABELS: Table<ReceiptLabelKey> = {
  fr: {
    date: 'Date', receiptNumber: 'Ticket n°', seller: 'Vendeur', exchangeReturn: 'Échange — retour', bookingPaid: 'Payé',
    bookingRest: 'Reste à payer', ecoPart: 'dont éco-part.', identifiers: "N° d'identification :", articleCount: "Nombre d'articles",
    totalBeforeDiscount: 'Total avant remise', lineDiscounts: 'Remises sur articles', total: 'TOTAL', change: 'Rendu',
    vatBreakdown: 'VENTILATION TVA ({0})', vatCode: 'Code', vatRate: 'Taux', exclTax: 'HT', vat: 'TVA', inclTax: 'TTC', vatTotal: 'Total',
  },
  en: {
    date: 'Date', receiptNumber: 'Receipt no.', seller: 'Served by', exchangeReturn: 'Exchange — return', bookingPaid: 'Paid',
    bookingRest: 'Balance due', ecoPart: 'incl. eco-fee', identifiers: 'Identification no.:', articleCount: 'Items',
    totalBeforeDiscount: 'Total before discount', lineDiscounts: 'Item discounts', total: 'TOTAL', change: 'Change',
    vatBreakdown: 'VAT SUMMARY ({0})', vatCode: 'Code', vatRate: 'Rate', exclTax: 'Net', vat: 'VAT', inclTax: 'Gross', vatTotal: 'Total',
  },
  de: {
    date: 'Datum', receiptNumber: 'Beleg-Nr.', seller: 'Es bediente', exchangeReturn: 'Umtausch — Rückgabe', bookingPaid: 'Bezahlt',
    bookingRest: 'Restbetrag', ecoPart: 'inkl. Öko-Beitrag', identifiers: 'Identifikationsnr.:', articleCount: 'Anzahl Artikel',
    totalBeforeDiscount: 'Summe vor Rabatt', lineDiscounts: 'Artikelrabatte', total: 'SUMME', change: 'Rückgeld',
    vatBreakdown: 'MWST-AUFSTELLUNG ({0})', vatCode: 'Code', vatRate: 'Satz', exclTax: 'Netto', vat: 'MwSt', inclTax: 'Brutto', vatTotal: 'Summe',
  },
  es: {
    date: 'Fecha', receiptNumber: 'Ticket n.º', seller: 'Le atendió', exchangeReturn: 'Cambio — devolución', bookingPaid: 'Pagado',
    bookingRest: 'Pendiente', ecoPart: 'incl. ecotasa', identifiers: 'N.º de identificación:', articleCount: 'Número de artículos',
    totalBeforeDiscount: 'Total antes de descuento', lineDiscounts: 'Descuentos en artículos', total: 'TOTAL', change: 'Cambio',
    vatBreakdown: 'DESGLOSE IVA ({0})', vatCode: 'Cód.', vatRate: 'Tipo', exclTax: 'Base', vat: 'IVA', inclTax: 'Total', vatTotal: 'Total',
  },
  it: {
    date: 'Data', receiptNumber: 'Scontrino n.', seller: 'Operatore', exchangeReturn: 'Cambio — reso', bookingPaid: 'Pagato',
    bookingRest: 'Resto da pagare', ecoPart: 'di cui eco-contr.', identifiers: 'N. di identificazione:', articleCount: 'Numero di articoli',
    totalBeforeDiscount: 'Totale prima dello sconto', lineDiscounts: 'Sconti sugli articoli', total: 'TOTALE', change: 'Resto',
    vatBreakdown: 'RIEPILOGO IVA ({0})', vatCode: 'Cod.', vatRate: 'Aliq.', exclTax: 'Imp.', vat: 'IVA', inclTax: 'Tot.', vatTotal: 'Totale',
  },
  nl: {
    date: 'Datum', receiptNumber: 'Bon nr.', seller: 'Geholpen door', exchangeReturn: 'Ruil — retour', bookingPaid: 'Betaald',
    bookingRest: 'Nog te betalen', ecoPart: 'incl. milieubijdrage', identifiers: 'Identificatienr.:', articleCount: 'Aantal artikelen',
    totalBeforeDiscount: 'Totaal voor korting', lineDiscounts: 'Kortingen op artikelen', total: 'TOTAAL', change: 'Wisselgeld',
    vatBreakdown: 'BTW-OVERZICHT ({0})', vatCode: 'Code', vatRate: 'Tarief', exclTax: 'Excl.', vat: 'Btw', inclTax: 'Incl.', vatTotal: 'Totaal',
  },
  pl: {
    date: 'Data', receiptNumber: 'Paragon nr', seller: 'Obsługiwał(a)', exchangeReturn: 'Wymiana — zwrot', bookingPaid: 'Zapłacono',
    bookingRest: 'Do zapłaty', ecoPart: 'w tym opł. ekolog.', identifiers: 'Nr identyfikacyjny:', articleCount: 'Liczba artykułów',
    totalBeforeDiscount: 'Suma przed rabatem', lineDiscounts: 'Rabaty na artykuły', total: 'SUMA', change: 'Reszta',
    vatBreakdown: 'ZESTAWIENIE VAT ({0})', vatCode: 'Kod', vatRate: 'Stawka', exclTax: 'Netto', vat: 'VAT', inclTax: 'Brutto', vatTotal: 'Suma',
  },
  pt: {
    date: 'Data', receiptNumber: 'Talão n.º', seller: 'Atendido por', exchangeReturn: 'Troca — devolução', bookingPaid: 'Pago',
    bookingRest: 'Resta pagar', ecoPart: 'incl. ecovalor', identifiers: 'N.º de identificação:', articleCount: 'Número de artigos',
    totalBeforeDiscount: 'Total antes do desconto', lineDiscounts: 'Descontos nos artigos', total: 'TOTAL', change: 'Troco',
    vatBreakdown: 'RESUMO IVA ({0})', vatCode: 'Cód.', vatRate: 'Taxa', exclTax: 'Base', vat: 'IVA', inclTax: 'Total', vatTotal: 'Total',
  },
};

export type GiftCardLabelKey = 'lineLabel' | 'recapRow' | 'vatMention' | 'slipTitle' | 'validUntil' | 'allShops';
export type GiftCardLabels = Readonly<Record<GiftCardLabelKey, string>>;

export const GIFT_CARD_LABELS: Table<GiftCardLabelKey> = {
  fr: {
    lineLabel: "Carte cadeau (bon d'achat multi-usage)", recapRow: 'Cartes cadeaux',
    vatMention: "Carte cadeau : bon d'achat multi-usage, vendu sans TVA ; la TVA est due lors de l'utilisation de la carte.",
    slipTitle: 'CARTE CADEAU', validUntil: "Valable jusqu'au {0}", allShops: 'Utilisable dans toutes les boutiques de {0}',
  },
  en: {
    lineLabel: 'Gift card (multi-purpose voucher)', recapRow: 'Gift cards',
    vatMention: 'Gift card: multi-purpose voucher, sold without VAT; VAT is due when the card is used.',
    slipTitle: 'GIFT CARD', validUntil: 'Valid until {0}', allShops: 'Usable in all {0} shops',
  },
  de: {
    lineLabel: 'Geschenkkarte (Mehrzweck-Gutschein)', recapRow: 'Geschenkkarten',
    vatMention: 'Geschenkkarte: Mehrzweck-Gutschein, ohne Umsatzsteuer verkauft; die Umsatzsteuer fällt bei der Einlösung der Karte an.',
    slipTitle: 'GESCHENKKARTE', validUntil: 'Gültig bis {0}', allShops: 'Einlösbar in allen Filialen von {0}',
  },
  es: {
    lineLabel: 'Tarjeta regalo (bono multiuso)', recapRow: 'Tarjetas regalo',
    vatMention: 'Tarjeta regalo: bono multiuso, vendido sin IVA; el IVA se devenga al utilizar la tarjeta.',
    slipTitle: 'TARJETA REGALO', validUntil: 'Válida hasta el {0}', allShops: 'Utilizable en todas las tiendas de {0}',
  },
  it: {
    lineLabel: 'Carta regalo (buono multiuso)', recapRow: 'Carte regalo',
    vatMention: "Carta regalo: buono multiuso, venduto senza IVA; l'IVA è dovuta al momento dell'utilizzo della carta.",
    slipTitle: 'CARTA REGALO', validUntil: 'Valida fino al {0}', allShops: 'Utilizzabile in tutti i negozi di {0}',
  },
  nl: {
    lineLabel: 'Cadeaukaart (multifunctionele voucher)', recapRow: 'Cadeaukaarten',
    vatMention: 'Cadeaukaart: multifunctionele voucher, verkocht zonder btw; de btw is verschuldigd bij gebruik van de kaart.',
    slipTitle: 'CADEAUKAART', validUntil: 'Geldig tot {0}', allShops: 'Bruikbaar in alle winkels van {0}',
  },
  pl: {
    lineLabel: 'Karta podarunkowa (bon wielofunkcyjny)', recapRow: 'Karty podarunkowe',
    vatMention: 'Karta podarunkowa: bon wielofunkcyjny, sprzedany bez VAT; VAT jest należny przy użyciu karty.',
    slipTitle: 'KARTA PODARUNKOWA', validUntil: 'Ważna do {0}', allShops: 'Do wykorzystania we wszystkich sklepach {0}',
  },
  pt: {
    lineLabel: 'Cartão presente (vale multiusos)', recapRow: 'Cartões presente',
    vatMention: 'Cartão presente: vale multiusos, vendido sem IVA; o IVA é devido quando o cartão é utilizado.',
    slipTitle: 'CARTÃO PRESENTE', validUntil: 'Válido até {0}', allShops: 'Utilizável em todas as lojas de {0}',
  },
};

export type TrainingLabelKey = 'supervisedBy' | 'unsupervised';

export const TRAINING_LABELS: Table<TrainingLabelKey> = {
  fr: { supervisedBy: 'Entraînement — sous la responsabilité de {0}', unsupervised: 'Entraînement' },
  en: { supervisedBy: 'Training — under the responsibility of {0}', unsupervised: 'Training' },
  de: { supervisedBy: 'Training — unter der Verantwortung von {0}', unsupervised: 'Training' },
  es: { supervisedBy: 'Entrenamiento — bajo la responsabilidad de {0}', unsupervised: 'Entrenamiento' },
  it: { supervisedBy: 'Addestramento — sotto la responsabilità di {0}', unsupervised: 'Addestramento' },
  nl: { supervisedBy: 'Training — onder verantwoordelijkheid van {0}', unsupervised: 'Training' },
  pl: { supervisedBy: 'Szkolenie — pod odpowiedzialnością {0}', unsupervised: 'Szkolenie' },
  pt: { supervisedBy: 'Formação — sob a responsabilidade de {0}', unsupervised: 'Formação' },
};

/** Texts every document of a language shares: price details, VAT table rows, conditions. */
export interface DocumentTexts {
  readonly phone: string;
  readonly discountedPrice: string;
  /** Put before the list price in "(cat. 49,00 €)". */
  readonly cataloguePrice: string;
  readonly referencePrice: string;
  readonly marginGoods: string;
  readonly exempt: string;
  readonly treatments: Readonly<Record<ExemptTreatment, string>>;
  readonly promoCode: string;
  readonly discount: string;
  readonly conditions: Readonly<Record<'used' | 'refurbished', string>>;
}

export const DOCUMENT_TEXTS: Readonly<Record<DocumentLanguage, DocumentTexts>> = {
  fr: {
    phone: 'Tél.', discountedPrice: 'Prix remisé', cataloguePrice: 'cat. ', referencePrice: 'Prix de référence : ',
    marginGoods: "Biens d'occasion", exempt: 'Exonéré',
    treatments: {
      eu_b2b_goods: 'Livraison intracommunautaire', export: 'Exportation', eu_reverse_charge_services: 'Autoliquidation',
      non_eu_b2b_services: 'Services hors UE', diplomatic: 'Diplomatique',
    },
    promoCode: 'Code promo', discount: 'Remise', conditions: { used: 'Occasion', refurbished: 'Reconditionné' },
  },
  en: {
    phone: 'Tel.', discountedPrice: 'Discounted price', cataloguePrice: 'list ', referencePrice: 'Reference price: ',
    marginGoods: 'Second-hand goods', exempt: 'Exempt',
    treatments: {
      eu_b2b_goods: 'Intra-EU supply', export: 'Export', eu_reverse_charge_services: 'Reverse charge',
      non_eu_b2b_services: 'Non-EU services', diplomatic: 'Diplomatic',
    },
    promoCode: 'Promo code', discount: 'Discount', conditions: { used: 'Used', refurbished: 'Refurbished' },
  },
  de: {
    phone: 'Tel.', discountedPrice: 'Reduzierter Preis', cataloguePrice: 'Listenpreis ', referencePrice: 'Referenzpreis: ',
    marginGoods: 'Gebrauchtgegenstände', exempt: 'Steuerfrei',
    treatments: {
      eu_b2b_goods: 'Innergemeinschaftliche Lieferung', export: 'Ausfuhr', eu_reverse_charge_services: 'Reverse-Charge',
      non_eu_b2b_services: 'Leistungen außerhalb der EU', diplomatic: 'Diplomatisch',
    },
    promoCode: 'Aktionscode', discount: 'Rabatt', conditions: { used: 'Gebraucht', refurbished: 'Generalüberholt' },
  },
  es: {
    phone: 'Tel.', discountedPrice: 'Precio rebajado', cataloguePrice: 'cat. ', referencePrice: 'Precio de referencia: ',
    marginGoods: 'Bienes usados', exempt: 'Exento',
    treatments: {
      eu_b2b_goods: 'Entrega intracomunitaria', export: 'Exportación', eu_reverse_charge_services: 'Inversión del sujeto pasivo',
      non_eu_b2b_services: 'Servicios fuera de la UE', diplomatic: 'Diplomático',
    },
    promoCode: 'Código promocional', discount: 'Descuento', conditions: { used: 'Usado', refurbished: 'Reacondicionado' },
  },
  it: {
    phone: 'Tel.', discountedPrice: 'Prezzo scontato', cataloguePrice: 'listino ', referencePrice: 'Prezzo di riferimento: ',
    marginGoods: 'Beni usati', exempt: 'Esente',
    treatments: {
      eu_b2b_goods: 'Cessione intracomunitaria', export: 'Esportazione', eu_reverse_charge_services: 'Inversione contabile',
      non_eu_b2b_services: 'Servizi extra UE', diplomatic: 'Diplomatico',
    },
    promoCode: 'Codice promo', discount: 'Sconto', conditions: { used: 'Usato', refurbished: 'Ricondizionato' },
  },
  nl: {
    phone: 'Tel.', discountedPrice: 'Afgeprijsd', cataloguePrice: 'cat. ', referencePrice: 'Referentieprijs: ',
    marginGoods: 'Gebruikte goederen', exempt: 'Vrijgesteld',
    treatments: {
      eu_b2b_goods: 'Intracommunautaire levering', export: 'Uitvoer', eu_reverse_charge_services: 'Btw verlegd',
      non_eu_b2b_services: 'Diensten buiten de EU', diplomatic: 'Diplomatiek',
    },
    promoCode: 'Kortingscode', discount: 'Korting', conditions: { used: 'Tweedehands', refurbished: 'Gereviseerd' },
  },
  pl: {
    phone: 'Tel.', discountedPrice: 'Cena obniżona', cataloguePrice: 'kat. ', referencePrice: 'Cena referencyjna: ',
    marginGoods: 'Towary używane', exempt: 'Zwolnione',
    treatments: {
      eu_b2b_goods: 'Dostawa wewnątrzwspólnotowa', export: 'Eksport', eu_reverse_charge_services: 'Odwrotne obciążenie',
      non_eu_b2b_services: 'Usługi poza UE', diplomatic: 'Dyplomatyczne',
    },
    promoCode: 'Kod promocyjny', discount: 'Rabat', conditions: { used: 'Używany', refurbished: 'Odnowiony' },
  },
  pt: {
    phone: 'Tel.', discountedPrice: 'Preço com desconto', cataloguePrice: 'cat. ', referencePrice: 'Preço de referência: ',
    marginGoods: 'Bens em segunda mão', exempt: 'Isento',
    treatments: {
      eu_b2b_goods: 'Entrega intracomunitária', export: 'Exportação', eu_reverse_charge_services: 'Autoliquidação',
      non_eu_b2b_services: 'Serviços fora da UE', diplomatic: 'Diplomático',
    },
    promoCode: 'Código promocional', discount: 'Desconto', conditions: { used: 'Usado', refurbished: 'Recondicionado' },
  },
};

/** A label with its "{0}" filled. */
export const fillLabel = (template: string, value: string): string => template.replace('{0}', value);

// How the service words and lays out a document e-mail: its built-in texts in the shop's languages,
// the values a message may name through tokens, and the HTML the customer receives. Every text the
// shop, a user or a customer wrote is escaped, so none of it can add markup to the e-mail.

import { fillMessage, MESSAGE_VARIABLE_KEYS, messageToken, type Language, type MessageVariableKey } from '@tarvo/caisse-core';

export const VARIABLE_KEYS = MESSAGE_VARIABLE_KEYS;
export type VariableKey = MessageVariableKey;

/** The text that stands for a value in a subject or message. */
export const tokenOf = messageToken;

export interface MailVariable {
  key: VariableKey;
  token: string;
  value: string;
}

export function variablesOf(values: Record<VariableKey, string>): MailVariable[] {
  return VARIABLE_KEYS.map((key) => ({ key, token: tokenOf(key), value: values[key] }));
}

/** Every token replaced by its value; an empty value leaves no dangling comma or space. */
export function substitute(text: string, variables: readonly MailVariable[]): string {
  return fillMessage(text, Object.fromEntries(variables.map((variable) => [variable.key, variable.value])) as Record<VariableKey, string>);
}

interface BuiltInTexts {
  receiptSubject: string;
  receiptMessage: string;
  receiptFile: string;
  documentsSubject: string;
  documentsMessage: string;
  attachment: string;
}

const TEXTS: Record<Language, BuiltInTexts> = {
  fr: {
    receiptSubject: 'Votre ticket {number} — {shop}',
    receiptMessage: 'Bonjour,\n\nVous trouverez ci-joint votre ticket {number} d’un montant de {amount}.\n\nMerci de votre visite,\n{shop}',
    receiptFile: 'Ticket',
    documentsSubject: 'Les documents de vos articles — {shop}',
    documentsMessage: 'Bonjour,\n\nVoici les notices et documents des articles que vous avez achetés. Les liens restent valables 30 jours.\n\n{shop}',
    attachment: 'Pièce jointe',
  },
  en: {
    receiptSubject: 'Your receipt {number} — {shop}',
    receiptMessage: 'Hello,\n\nPlease find attached your receipt {number} for {amount}.\n\nThank you for your visit,\n{shop}',
    receiptFile: 'Receipt',
    documentsSubject: 'The documents of your items — {shop}',
    documentsMessage: 'Hello,\n\nHere are the manuals and documents of the items you bought. The links stay valid for 30 days.\n\n{shop}',
    attachment: 'Attachment',
  },
  it: {
    receiptSubject: 'Il tuo scontrino {number} — {shop}',
    receiptMessage: 'Buongiorno,\n\nin allegato trovi il tuo scontrino {number} di {amount}.\n\nGrazie della visita,\n{shop}',
    receiptFile: 'Scontrino',
    documentsSubject: 'I documenti dei tuoi articoli — {shop}',
    documentsMessage: 'Buongiorno,\n\necco i manuali e i documenti degli articoli acquistati. I link restano validi 30 giorni.\n\n{shop}',
    attachment: 'Allegato',
  },
  es: {
    receiptSubject: 'Su ticket {number} — {shop}',
    receiptMessage: 'Hola:\n\nLe adjuntamos su ticket {number} por un importe de {amount}.\n\nGracias por su visita,\n{shop}',
    receiptFile: 'Ticket',
    documentsSubject: 'Los documentos de sus artículos — {shop}',
    documentsMessage: 'Hola:\n\nAquí tiene los manuales y documentos de los artículos que ha comprado. Los enlaces son válidos durante 30 días.\n\n{shop}',
    attachment: 'Archivo adjunto',
  },
  de: {
    receiptSubject: 'Ihr Kassenbon {number} — {shop}',
    receiptMessage: 'Guten Tag,\n\nim Anhang finden Sie Ihren Kassenbon {number} über {amount}.\n\nVielen Dank für Ihren Besuch,\n{shop}',
    receiptFile: 'Kassenbon',
    documentsSubject: 'Die Unterlagen zu Ihren Artikeln — {shop}',
    documentsMessage: 'Guten Tag,\n\nhier sind die Anleitungen und Unterlagen der gekauften Artikel. Die Links bleiben 30 Tage gültig.\n\n{shop}',
    attachment: 'Anhang',
  },
  nl: {
    receiptSubject: 'Uw kassabon {number} — {shop}',
    receiptMessage: 'Hallo,\n\nIn de bijlage vindt u uw kassabon {number} van {amount}.\n\nBedankt voor uw bezoek,\n{shop}',
    receiptFile: 'Kassabon',
    documentsSubject: 'De documenten van uw artikelen — {shop}',
    documentsMessage: 'Hallo,\n\nHier zijn de handleidingen en documenten van de gekochte artikelen. De links blijven 30 dagen geldig.\n\n{shop}',
    attachment: 'Bijlage',
  },
  pl: {
    receiptSubject: 'Twój paragon {number} — {shop}',
    receiptMessage: 'Dzień dobry,\n\nw załączniku przesyłamy paragon {number} na kwotę {amount}.\n\nDziękujemy za wizytę,\n{shop}',
    receiptFile: 'Paragon',
    documentsSubject: 'Dokumenty Twoich produktów — {shop}',
    documentsMessage: 'Dzień dobry,\n\noto instrukcje i dokumenty kupionych produktów. Linki są ważne przez 30 dni.\n\n{shop}',
    attachment: 'Załącznik',
  },
  pt: {
    receiptSubject: 'O seu talão {number} — {shop}',
    receiptMessage: 'Olá,\n\nEm anexo encontra o seu talão {number} no valor de {amount}.\n\nObrigado pela sua visita,\n{shop}',
    receiptFile: 'Talão',
    documentsSubject: 'Os documentos dos seus artigos — {shop}',
    documentsMessage: 'Olá,\n\nAqui estão os manuais e documentos dos artigos que comprou. As ligações são válidas durante 30 dias.\n\n{shop}',
    attachment: 'Anexo',
  },
};

export const builtInTexts = (locale: Language): BuiltInTexts => TEXTS[locale];

const HTML_ESCAPES: Record<string, string> = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

export const escapeHtml = (text: string) => text.replace(/[&<>"']/g, (character) => HTML_ESCAPES[character]!);

/** Paragraphs at blank lines, line breaks kept inside them. */
function paragraphsHtml(text: string): string {
  return text
    .split(/\n\s*\n/)
    .map((paragraph) => paragraph.trim())
    .filter(Boolean)
    .map((paragraph) => `<p style="margin:0 0 12px">${escapeHtml(paragraph).replace(/\n/g, '<br>')}</p>`)
    .join('');
}

export interface MailLink {
  label: string;
  url: string;
}

export interface MailContent {
  locale: Language;
  shop: string;
  /** The shop's address line under the message. */
  footer: string;
  subject: string;
  message: string;
  attachments?: readonly string[];
  links?: readonly MailLink[];
}

/** The complete e-mail as the customer sees it. Only web addresses become links. */
export function renderMailHtml(content: MailContent): string {
  const texts = builtInTexts(content.locale);
  const attachments = (content.attachments ?? [])
    .map((name) => `<p style="margin:0 0 12px;color:#555">${escapeHtml(texts.attachment)} : ${escapeHtml(name)}</p>`)
    .join('');
  const links = (content.links ?? []).filter((link) => /^https?:\/\//i.test(link.url));
  const list = links.length
    ? `<ul style="padding-left:20px">${links.map((link) => `<li><a href="${escapeHtml(link.url)}">${escapeHtml(link.label)}</a></li>`).join('')}</ul>`
    : '';
  return [
    `<!doctype html><html lang="${content.locale}"><head><meta charset="utf-8"><title>${escapeHtml(content.subject)}</title></head>`,
    '<body style="margin:0;padding:24px;font-family:Helvetica,Arial,sans-serif;font-size:15px;line-height:1.5;color:#1c1c1c;background:#f6f6f4">',
    '<div style="max-width:560px;margin:0 auto;padding:24px;background:#ffffff;border-radius:8px">',
    `<p style="margin:0 0 16px;font-weight:bold">${escapeHtml(content.shop)}</p>`,
    paragraphsHtml(content.message),
    list,
    attachments,
    content.footer ? `<p style="margin:24px 0 0;font-size:12px;color:#777">${escapeHtml(content.footer)}</p>` : '',
    '</div></body></html>',
  ].join('');
}

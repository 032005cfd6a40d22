import { isLanguage, type Language } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { renderMailHtml, type MailLink } from '../mail/compose.ts';
import { shopSignature } from '../mail/sale-mails.ts';
import { establishmentLocaleOf } from '../routes/legal-identity.ts';
import type { StagedFileRow } from './staging.ts';

// The e-mail that carries a file to the accountant, in the shop's language: the service's own
// words, then the user's note, escaped as every text a user wrote.

interface AccountantTexts {
  subject: (shop: string, file: string) => string;
  attached: string;
  linked: (until: string) => string;
  link: string;
}

const TEXTS: Record<Language, AccountantTexts> = {
  fr: {
    subject: (shop, file) => `${shop} — ${file}`,
    attached: 'Bonjour,\n\nVous trouverez ci-joint un fichier pour la comptabilité de la boutique.',
    linked: (until) => `Bonjour,\n\nLe fichier pour la comptabilité de la boutique est à télécharger au lien ci-dessous, valable jusqu’au ${until}.`,
    link: 'Télécharger le fichier',
  },
  en: {
    subject: (shop, file) => `${shop} — ${file}`,
    attached: 'Hello,\n\nPlease find attached a file for the shop’s accounts.',
    linked: (until) => `Hello,\n\nThe file for the shop’s accounts can be downloaded from the link below, valid until ${until}.`,
    link: 'Download the file',
  },
  de: {
    subject: (shop, file) => `${shop} — ${file}`,
    attached: 'Guten Tag,\n\nim Anhang finden Sie eine Datei für die Buchhaltung des Geschäfts.',
    linked: (until) => `Guten Tag,\n\ndie Datei für die Buchhaltung des Geschäfts steht unter dem folgenden Link bis zum ${until} zum Download bereit.`,
    link: 'Datei herunterladen',
  },
  es: {
    subject: (shop, file) => `${shop} — ${file}`,
    attached: 'Hola:\n\nAdjuntamos un archivo para la contabilidad de la tienda.',
    linked: (until) => `Hola:\n\nEl archivo para la contabilidad de la tienda se puede descargar en el enlace siguiente, válido hasta el ${until}.`,
    link: 'Descargar el archivo',
  },
  it: {
    subject: (shop, file) => `${shop} — ${file}`,
    attached: 'Buongiorno,\n\nin allegato trova un file per la contabilità del negozio.',
    linked: (until) => `Buongiorno,\n\nil file per la contabilità del negozio si scarica dal link qui sotto, valido fino al ${until}.`,
    link: 'Scarica il file',
  },
  nl: {
    subject: (shop, file) => `${shop} — ${file}`,
    attached: 'Goedendag,\n\nIn de bijlage vindt u een bestand voor de boekhouding van de winkel.',
    linked: (until) => `Goedendag,\n\nHet bestand voor de boekhouding van de winkel kunt u downloaden via de onderstaande link, geldig tot ${until}.`,
    link: 'Bestand downloaden',
  },
  pl: {
    subject: (shop, file) => `${shop} — ${file}`,
    attached: 'Dzień dobry,\n\nw załączniku przesyłamy plik do księgowości sklepu.',
    linked: (until) => `Dzień dobry,\n\nplik do księgowości sklepu można pobrać z poniższego linku, ważnego do ${until}.`,
    link: 'Pobierz plik',
  },
  pt: {
    subject: (shop, file) => `${shop} — ${file}`,
    attached: 'Olá,\n\nEm anexo segue um ficheiro para a contabilidade da loja.',
    linked: (until) => `Olá,\n\nO ficheiro para a contabilidade da loja pode ser descarregado no link abaixo, válido até ${until}.`,
    link: 'Descarregar o ficheiro',
  },
};

export interface AccountantMail {
  subject: string;
  html: string;
}

/** The e-mail of a staged file; `link` is the file's address when it travels as one (none in a preview). */
export function accountantMail(db: Db, file: StagedFileRow, message: string, link: string | null): AccountantMail {
  const { locale: shopLocale } = establishmentLocaleOf(db, file.establishment_id);
  const locale: Language = isLanguage(shopLocale) ? shopLocale : 'fr';
  const texts = TEXTS[locale];
  const { shop, footer } = shopSignature(db, file.establishment_id);
  const until = file.link_expires_at ? new Intl.DateTimeFormat(locale, { dateStyle: 'long', timeZone: 'UTC' }).format(new Date(file.link_expires_at)) : '';
  const intro = file.delivery === 'link' ? texts.linked(until) : texts.attached;
  const subject = texts.subject(shop, file.file_name);
  const links: MailLink[] = link ? [{ label: texts.link, url: link }] : [];
  const html = renderMailHtml({
    locale,
    shop,
    footer,
    subject,
    message: message ? `${intro}\n\n${message}` : intro,
    attachments: file.delivery === 'attachment' ? [file.file_name] : [],
    links,
  });
  return { subject, html };
}

/**
 * Translation resources. Each namespace has its own file per language
 * (`locales/<language>/<namespace>.json`); the namespace is the file name. The French files of the
 * start are bundled with the entry module; the other languages' start files load together when
 * the language is chosen, and the namespaces of the parts loaded on demand with those parts.
 */
import { onDemandNamespaces } from './on-demand-namespaces';

export type TranslationTree = { [key: string]: string | TranslationTree };

// The namespaces fetched on demand, written out as globs must be, here and in the list of the other files (a test holds both to the list).
const frenchStartFiles = import.meta.glob<TranslationTree>(
  ['./locales/fr/*.json', '!./locales/fr/{accountant_send,accounting,accueil,archive,atelier,attestation,balance,caisse,card_refund,cash,cash_settings,catalogue,catalogue_template,caution,cheque,closures,customer,customerDisplay,customer_form,customer_messages,customer_sheet,date_filter,diagnostics,displayCustom,document_export,email,end_of_day,feedbackSound,gift_card_design,gift_receipt,guided,help,image_input,inventory,invoice,journal,list_view,location,maintenance,markings,nav,notifications,payment_tenders,price_check,printer,product,product_documents,promo,quote,receipt_delivery,reservations,return,saved_views,search,segments,session,settings,signature,special_order,stats,stats_export,stock_adjust,stock_exit,stock_movement,stock_movements,stored_value,stripe,supply,support,taxonomy,ticket,trade_in_register,trades,training_journal,units,unsaved,update,users,vat,vat_proof}.json'],
  { eager: true, import: 'default' },
);

const FILE = /^\.\/locales\/([a-z]{2})\/([\w-]+)\.json$/;

function namespaceOf(path: string): { language: string; namespace: string } {
  const match = FILE.exec(path);
  if (!match) throw new Error(`unexpected translation file ${path}`);
  return { language: match[1]!, namespace: match[2]! };
}

export const frenchStartResource: TranslationTree = Object.fromEntries(
  Object.entries(frenchStartFiles).map(([path, tree]) => [namespaceOf(path).namespace, tree]),
);

/**
 * A language's start resource (every namespace not fetched on demand), or the given namespaces of
 * it; fails when any of its files cannot be had.
 */
export async function loadResource(language: string, namespaces?: readonly string[]): Promise<TranslationTree> {
  // The list of every language's files is itself fetched on first use: the French start needs none of it.
  const { languageFiles } = await import('./language-files.ts');
  const files = Object.entries(languageFiles).filter(([path]) => namespaceOf(path).language === language);
  if (files.length === 0) throw new Error(`no locale chunk for ${language}`);
  const wanted = files.filter(([path]) => {
    const { namespace } = namespaceOf(path);
    return namespaces ? namespaces.includes(namespace) : !onDemandNamespaces.has(namespace);
  });
  if (namespaces && wanted.length !== namespaces.length) throw new Error(`no translation files of ${namespaces.join(', ')} in ${language}`);
  const trees = await Promise.all(wanted.map(async ([path, load]) => [namespaceOf(path).namespace, await load()] as const));
  return Object.fromEntries(trees);
}

/**
 * Translation resources. Each namespace has its own file per language
 * (`locales/<language>/<namespace>.json`); the namespace is the file name. French is bundled
 * with the entry module; the other languages load on demand, all their files together.
 */
export type TranslationTree = { [key: string]: string | TranslationTree };

const frenchFiles = import.meta.glob<TranslationTree>('./locales/fr/*.json', { eager: true, import: 'default' });
const languageFiles = import.meta.glob<TranslationTree>(['./locales/*/*.json', '!./locales/fr/*.json'], {
  import: 'default',
});

const FILE = /^\.\/locales\/([a-z]{2})\/([\w-]+)\.json$/;

function namespaceOf(path: string): { language: string; namespace: string } {
  const match = FILE.exec(path);
  if (!match) throw new Error(`unexpected translation file ${path}`);
  return { language: match[1]!, namespace: match[2]! };
}

export const frenchResource: TranslationTree = Object.fromEntries(
  Object.entries(frenchFiles).map(([path, tree]) => [namespaceOf(path).namespace, tree]),
);

/** The whole resource of a language; fails when any of its files cannot be had. */
export async function loadResource(language: string): Promise<TranslationTree> {
  const files = Object.entries(languageFiles).filter(([path]) => namespaceOf(path).language === language);
  if (files.length === 0) throw new Error(`no locale chunk for ${language}`);
  const trees = await Promise.all(files.map(async ([path, load]) => [namespaceOf(path).namespace, await load()] as const));
  return Object.fromEntries(trees);
}

import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import { installLanguageListeners } from '../i18n';
import { startInLanguage } from '../i18n/engine';
import { readSavedLanguage } from '../i18n/language-preference';
import { FALLBACK_LANGUAGE } from '../i18n/languages';
import { setAppVersion } from './app-version';
import type { BootContext, BootSteps } from './boot-sequence';
import { BootTree } from './BootTree';
import { createQueryClient } from './query-client';
import { androidViewport } from './viewport';

function startLanguage(context: BootContext) {
  const saved = readSavedLanguage(context.storage);
  context.language = saved ?? FALLBACK_LANGUAGE;
  context.languageReady = startInLanguage(context.translations, saved).then(() =>
    installLanguageListeners(context.translations, context.accountLanguage, context.storage),
  );
}

function fitAndroidViewport(context: BootContext) {
  if (context.platform.name !== 'android') return;
  const meta = context.document.querySelector<HTMLMetaElement>('meta[name="viewport"]');
  const { width, height } = context.document.defaultView?.screen ?? { width: 0, height: 0 };
  const rewritten = meta ? androidViewport(meta.content, Math.max(width, height)) : null;
  if (meta && rewritten) meta.content = rewritten;
}

function requestVersion(context: BootContext) {
  context.platform.invoke<string>('plugin:app|version').then(
    (version) => setAppVersion(version),
    () => setAppVersion('web'),
  );
}

function findRoot(context: BootContext) {
  context.root = context.document.getElementById('root');
  if (!context.root) throw new Error('Root element not found');
}

function createCache(context: BootContext) {
  context.queryClient = createQueryClient();
}

function renderTill(context: BootContext) {
  const { root, queryClient, translations } = context;
  if (!root || !queryClient) throw new Error('render needs the root element and the cache client');
  context.rendered = context.languageReady.then(() => {
    flushSync(() => createRoot(root).render(<BootTree translations={translations} queryClient={queryClient} />));
    performance.mark('tarvo:first-render');
    // Outside the desktop host there is nobody to tell.
    context.platform.invoke('frontend_ready').catch(() => {});
  });
}

/** The interface's own steps; the other services add theirs here, one line each. */
export const bootSteps: BootSteps = {
  language: startLanguage,
  viewport: fitAndroidViewport,
  version: requestVersion,
  root: findRoot,
  'query-client': createCache,
  render: renderTill,
};

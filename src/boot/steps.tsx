import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import { installLanguageListeners } from '../i18n';
import { startInLanguage } from '../i18n/engine';
import { readSavedLanguage } from '../i18n/language-preference';
import { FALLBACK_LANGUAGE } from '../i18n/languages';
import type { BootContext, BootSteps } from './boot-sequence';
import { BootTree } from './BootTree';
import { createQueryClient } from './query-client';
import { androidViewport } from './viewport';
import { startConnectivityMonitor } from '../services/connectivity.service.ts';
import { installCrashReporter } from '../services/crash-reporter.ts';
import { initDensity } from '../services/density.service.ts';
import { diagnostics, installDiagnosticsHooks, startDiagnostics } from '../services/diagnostics.service.ts';
import { unlockAudioOnFirstGesture } from '../services/feedback.service.ts';
import { applyZoom } from '../services/zoom.service.ts';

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

function installHooks() {
  installDiagnosticsHooks();
  installCrashReporter();
  startConnectivityMonitor();
}

// From the answer on, requests carry it as X-Client-Version and the boot entry is rewritten.
function requestVersion(context: BootContext) {
  context.platform.invoke<string>('plugin:app|version').then(
    (version) => diagnostics.updateContext({ version }),
    () => diagnostics.updateContext({ version: 'web' }),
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

/** The boot's steps by slot. */
export const bootSteps: BootSteps = {
  language: startLanguage,
  diagnostics: (context) => startDiagnostics(context.language),
  hooks: installHooks,
  zoom: applyZoom,
  viewport: fitAndroidViewport,
  'audio-unlock': unlockAudioOnFirstGesture,
  density: initDensity,
  version: requestVersion,
  root: findRoot,
  'query-client': createCache,
  render: renderTill,
};

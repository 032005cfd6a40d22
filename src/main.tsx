import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from './App';
import { platform } from './platform';
import { startConnectivityMonitor } from './services/connectivity.service.ts';
import { installCrashReporter } from './services/crash-reporter.ts';
import { initDensity } from './services/density.service.ts';
import { diagnostics, installDiagnosticsHooks, startDiagnostics } from './services/diagnostics.service.ts';
import { unlockAudioOnFirstGesture } from './services/feedback.service.ts';
import { applyZoom } from './services/zoom.service.ts';

startDiagnostics('fr');
installDiagnosticsHooks();
installCrashReporter();
applyZoom();
unlockAudioOnFirstGesture();
initDensity();
startConnectivityMonitor();
platform
  .invoke<string>('plugin:app|version')
  .catch(() => 'web')
  .then((version) => diagnostics.updateContext({ version }));

const container = document.getElementById('root');
if (!container) throw new Error('the page has no #root element');
createRoot(container).render(
  <StrictMode>
    <App />
  </StrictMode>,
);

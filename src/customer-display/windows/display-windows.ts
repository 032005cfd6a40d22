/** The interface's one display window manager, over the host and this till's stored settings. */
import { translations } from '../../i18n';
import { platform } from '../../platform';
import { createDisplayWindowManager } from './display-window-manager.ts';
import { displayWindowGeometry, localDisplaySettings } from './local-display-settings.ts';

export const displayWindows = createDisplayWindowManager({
  host: platform,
  settings: localDisplaySettings,
  geometry: displayWindowGeometry,
  translate: (key) => translations.i18n.t(key),
});

/** For the application frame: keeps the display window in step while the till runs. */
export const runDisplayWindows = () => displayWindows.start();

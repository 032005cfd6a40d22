/**
 * The model of this till's customer-display section: a draft of the stored switch, monitor and
 * placement, the monitors listed every 3 s while the section is shown, the display's state, and
 * the identify run. Outside the desktop host the section only opens the page in a pop-up.
 */
import { useCallback, useEffect, useRef, useState, useSyncExternalStore } from 'react';
import type { Bounds, LocalDisplaySettings, LocalDisplaySettingsStore, SavedMonitor } from './local-display-settings.ts';
import { localDisplaySettings, useLocalDisplaySettings } from './local-display-settings.ts';
import { CHECK_INTERVAL_MS, IDENTIFY_MS, monitorCaption, type DisplayWindowManager } from './display-window-manager.ts';
import { displayWindows } from './display-windows.ts';
import { chooseCustomerMonitor, sameBounds, type DisplayMonitor } from './monitors.ts';

export type DisplayDraft = Pick<LocalDisplaySettings, 'enabled' | 'monitor' | 'placement'>;

const draftOf = ({ enabled, monitor, placement }: LocalDisplaySettings): DisplayDraft => ({ enabled, monitor, placement });
const sameDraft = (a: DisplayDraft, b: DisplayDraft) => JSON.stringify(a) === JSON.stringify(b);

export const savedMonitorOf = ({ name, x, y, width, height }: DisplayMonitor): SavedMonitor => ({ name, x, y, width, height });

export interface MonitorList {
  monitors: DisplayMonitor[];
  till: Bounds | null;
}

/** The monitor choice: automatic, a plugged monitor by number, or the saved one that is unplugged. */
export type MonitorChoice = { kind: 'auto' } | { kind: 'plugged'; monitor: DisplayMonitor } | { kind: 'unplugged'; monitor: SavedMonitor };

/** What the draft's monitor stands for among the monitors listed now. */
export function monitorChoiceOf(saved: SavedMonitor | null, list: MonitorList): MonitorChoice {
  if (!saved) return { kind: 'auto' };
  const plugged = chooseCustomerMonitor(saved, list.monitors, list.till);
  return plugged ? { kind: 'plugged', monitor: plugged } : { kind: 'unplugged', monitor: saved };
}

/** The monitors the customer's may be: every one but the till's. */
export const customerCandidates = (list: MonitorList) => list.monitors.filter((m) => !(list.till && sameBounds(m, list.till)));

interface SectionOptions {
  store?: LocalDisplaySettingsStore;
  manager?: DisplayWindowManager;
  translate: (key: string) => string;
}

export function useDisplaySection({ store = localDisplaySettings, manager = displayWindows, translate }: SectionOptions) {
  const stored = useLocalDisplaySettings(store);
  const [draft, setDraft] = useState<DisplayDraft>(() => draftOf(stored));
  const lastStored = useRef(draftOf(stored));
  const [list, setList] = useState<MonitorList | null>(null);
  const [identifyBusy, setIdentifyBusy] = useState(false);
  const state = useSyncExternalStore(manager.subscribeState, manager.state);

  // A draft nobody touched follows the stored settings when they change elsewhere.
  useEffect(() => {
    const previous = lastStored.current;
    lastStored.current = draftOf(stored);
    setDraft((current) => (sameDraft(current, previous) ? draftOf(stored) : current));
  }, [stored]);

  useEffect(() => {
    if (!manager.native) return;
    let shown = true;
    const refresh = async () => {
      try {
        const [monitors, till] = await Promise.all([manager.listMonitors(), manager.tillMonitor()]);
        if (shown) setList({ monitors, till });
      } catch (error) {
        console.error('customer display: monitor list failed', error);
        if (shown) setList((last) => last ?? { monitors: [], till: null });
      }
    };
    void refresh();
    const timer = setInterval(() => void refresh(), CHECK_INTERVAL_MS);
    return () => {
      shown = false;
      clearInterval(timer);
    };
  }, [manager]);

  const identify = useCallback(() => {
    if (!list || identifyBusy) return;
    setIdentifyBusy(true);
    setTimeout(() => setIdentifyBusy(false), IDENTIFY_MS);
    manager
      .identify(list.monitors, (monitor) => monitorCaption(monitor, list.till, translate))
      .catch((error: unknown) => console.error('customer display: identify failed', error));
  }, [identifyBusy, list, manager, translate]);

  const dirty = !sameDraft(draft, draftOf(stored));
  return {
    mode: manager.native ? ('native' as const) : ('browser' as const),
    draft,
    setDraft,
    dirty,
    /** The stored value wins over the draft everywhere but the three fields of the section. */
    save: () => setDraft(draftOf(store.save({ ...store.get(), ...draft }))),
    discard: () => setDraft(draftOf(stored)),
    list,
    /** The display's state, worth telling only once the draft is what is stored. */
    state: dirty ? null : state,
    identify,
    identifyBusy,
    openInBrowser: () => manager.openInBrowser(),
  };
}

export type DisplaySectionModel = ReturnType<typeof useDisplaySection>;

import { createContext, useCallback, useContext, useEffect, useLayoutEffect, useMemo, useRef, useState, useSyncExternalStore, type ReactNode } from 'react';
import { LeaveGuardContext } from '../components';
import type { HandOff } from '../navigation/hand-off.ts';
import { createLeaveGuard, type LeaveGuardStore } from '../navigation/leave-guard.ts';
import { fallbackScreen, type AccessContext } from '../navigation/registry.ts';
import { formatFragment, parseFragment, type Query, type Route } from '../navigation/routes.ts';
import { interceptWhileGuarding } from '../navigation/window-close.ts';
import { platform } from '../platform';
import { isManagedReloadPending } from '../services/managed-reload.ts';
import { updateRequired } from '../services/api.ts';

export interface Navigation {
  route: Route;
  query: Query;
  /** Screens go back to their home state when it changes. */
  homeCounter: number;
  /** Asks the leave guard, then goes; a route to the current place bumps the home counter. */
  navigate(route: Route, handOff?: HandOff): void;
  /** The hand-off of the last navigation, while its screen has not taken it. */
  handOff: HandOff | null;
  /** Answers the pending hand-off of that kind once, and forgets it. */
  takeHandOff<K extends HandOff['kind']>(kind: K): Extract<HandOff, { kind: K }> | null;
  setQuery(patch: Record<string, string | null>): void;
  guard: LeaveGuardStore;
}

const NavigationContext = createContext<Navigation | null>(null);

export function useNavigation(): Navigation {
  const navigation = useContext(NavigationContext);
  if (!navigation) throw new Error('useNavigation outside the frame');
  return navigation;
}

/** The route a screen may show; while the viewer is unknown (access null) a deep link is kept as asked. */
function settle(route: Route | null, access: AccessContext | null): Route {
  const asked = route ?? { screen: 'caisse' };
  if (!access) return asked;
  const screen = fallbackScreen(asked.screen, access);
  return screen === asked.screen ? asked : { screen };
}

function readLocation(access: AccessContext | null): { route: Route; query: Query } {
  const { route, query } = parseFragment(window.location.hash);
  const settled = settle(route, access);
  return { route: settled, query: settled.screen === route?.screen ? query : {} };
}

/** Route state of the frame: the fragment mirrors it by history replace; popstate reads it back. */
export function NavigationProvider({ access, children }: { access: AccessContext | null; children: ReactNode }) {
  const guard = useMemo(createLeaveGuard, []);
  const [place, setPlace] = useState(() => readLocation(access));
  const [homeCounter, setHomeCounter] = useState(0);
  const [handOff, setHandOff] = useState<HandOff | null>(null);
  const handOffRef = useRef<HandOff | null>(null);
  const accessRef = useRef(access);
  accessRef.current = access;

  // Rights known or changed: a screen no longer open falls back, with an empty query.
  useEffect(() => {
    setPlace((current) => {
      const settled = settle(current.route, access);
      return settled === current.route ? current : { route: settled, query: {} };
    });
  }, [access]);

  useEffect(() => {
    const fragment = formatFragment(place.route, place.query);
    if (window.location.hash !== fragment) window.history.replaceState(window.history.state, '', fragment);
  }, [place]);

  // Listening from the commit on: a fragment changed between the frame's first drawing and a later
  // effect would be missed, then overwritten with the route read at start.
  useLayoutEffect(() => {
    const reread = () => setPlace(readLocation(accessRef.current));
    window.addEventListener('popstate', reread);
    window.addEventListener('hashchange', reread);
    return () => {
      window.removeEventListener('popstate', reread);
      window.removeEventListener('hashchange', reread);
    };
  }, []);

  useEffect(() => updateRequired.subscribe(() => guard.setDisabled(true)), [guard]);

  useEffect(() => {
    const beforeUnload = (event: BeforeUnloadEvent) => {
      if (isManagedReloadPending() || !guard.anyDirty()) return;
      event.preventDefault();
    };
    window.addEventListener('beforeunload', beforeUnload);
    return () => window.removeEventListener('beforeunload', beforeUnload);
  }, [guard]);

  useEffect(() => interceptWhileGuarding(guard, platform), [guard]);

  const navigate = useCallback(
    (asked: Route, given?: HandOff) => {
      const destination = settle(asked, accessRef.current);
      guard.requestLeave(
        () => {
          handOffRef.current = given ?? null;
          setHandOff(given ?? null);
          setPlace((current) => {
            if (formatFragment(destination) === formatFragment(current.route)) {
              setHomeCounter((count) => count + 1);
              return current;
            }
            const { s: _stack, ...kept } = current.query;
            return { route: destination, query: destination.screen === current.route.screen ? kept : {} };
          });
        },
        { to: destination },
      );
    },
    [guard],
  );

  const setQuery = useCallback((patch: Record<string, string | null>) => {
    setPlace((current) => {
      const query = { ...current.query };
      for (const [key, value] of Object.entries(patch)) {
        if (value === null || value === '') delete query[key];
        else query[key] = value;
      }
      if (current.route.screen === 'caisse') delete query.s;
      return formatFragment(current.route, query) === formatFragment(current.route, current.query) ? current : { ...current, query };
    });
  }, []);

  const takeHandOff = useCallback(<K extends HandOff['kind']>(kind: K) => {
    const pending = handOffRef.current;
    if (!pending || pending.kind !== kind) return null;
    handOffRef.current = null;
    setHandOff(null);
    return pending as Extract<HandOff, { kind: K }>;
  }, []);

  const navigation = useMemo<Navigation>(
    () => ({ ...place, homeCounter, navigate, setQuery, guard, handOff, takeHandOff }),
    [place, homeCounter, navigate, setQuery, guard, handOff, takeHandOff],
  );
  return (
    <NavigationContext.Provider value={navigation}>
      <LeaveGuardContext.Provider value={guard}>{children}</LeaveGuardContext.Provider>
    </NavigationContext.Provider>
  );
}

export function useLeaveGuardState(guard: LeaveGuardStore) {
  return useSyncExternalStore(guard.subscribe, guard.snapshot);
}

import { useEffect, useRef } from 'react';
import { overlayCount } from '../../components/overlay/overlay-stack';
import { createShortcutRunner, shortcutOf, type KeyBindings } from './till-keys.ts';

/**
 * Binds the till's keys while the component shows the actions they press; null binds nothing.
 * The bindings are read when the key comes, so they always call the latest render's actions.
 */
export function useTillKeys(bindings: KeyBindings | null): void {
  const latest = useRef(bindings);
  latest.current = bindings;
  const bound = bindings !== null;
  useEffect(() => {
    if (!bound) return;
    const runner = createShortcutRunner();
    // Every key, seen before anyone can stop it (the scanner's reader swallows the Enter ending a
    // code), tells a character still waiting that it began a scan.
    const onAnyKey = () => runner.keyPressed();
    const onKey = (event: KeyboardEvent) => {
      const shortcut = shortcutOf({ ...keyFields(event), target: event.target instanceof Element ? event.target : null }, overlayCount() > 0);
      const action = shortcut && latest.current?.[shortcut.name];
      if (!shortcut || !action) return;
      event.preventDefault();
      runner.run(action, shortcut.waits);
    };
    window.addEventListener('keydown', onAnyKey, true);
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('keydown', onAnyKey, true);
      window.removeEventListener('keydown', onKey);
      runner.dispose();
    };
  }, [bound]);
}

const keyFields = ({ key, shiftKey, ctrlKey, metaKey, altKey, defaultPrevented }: KeyboardEvent) => ({ key, shiftKey, ctrlKey, metaKey, altKey, defaultPrevented });

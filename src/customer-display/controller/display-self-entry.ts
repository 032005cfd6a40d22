import { useCallback, useEffect, useRef, useState, useSyncExternalStore } from 'react';
import { usePermissions } from '../../permissions/use-permissions.ts';
import { useEstablishmentProfile } from '../../services/session-queries.ts';
import type { SelfEntryDraft } from '../protocol';
import { customerDisplay, useDisplayPresent, type DisplayAccess } from './display-access';
import { useDisplayShopSettings } from './shop-settings';

export interface SelfEntryHandlers {
  /** The customer typed: the form follows live. */
  onDraft(draft: SelfEntryDraft): void;
  /** The customer is done: the form shows the values for review. */
  onSubmit(draft: SelfEntryDraft): void;
  onCancel(): void;
}

export interface SelfEntrySession {
  readonly entryId: string;
  /** The cashier reviews or edits the values: the display waits. */
  hold(): void;
  close(): void;
}

// Only one customer types on the displays at a time, whichever form asked.
let running = 0;
const runningListeners = new Set<() => void>();
const setRunning = (next: number) => {
  running = next;
  for (const listener of [...runningListeners]) listener();
};
const subscribeRunning = (listener: () => void) => {
  runningListeners.add(listener);
  return () => void runningListeners.delete(listener);
};

export const selfEntriesRunning = () => running;

/** Asks the displays for the customer's details; the session ends at its close, once. */
export function beginDisplaySelfEntry(access: DisplayAccess, phoneCountry: string, handlers: SelfEntryHandlers): SelfEntrySession {
  const entryId = `self-entry-${crypto.randomUUID()}`;
  let stop = () => {};
  let open = true;
  access.use((controller) => {
    stop = controller.onSelfEntry((message) => {
      if (message.type === 'self-entry-cancel') return handlers.onCancel();
      if (message.type === 'self-entry-submit') {
        controller.holdSelfEntry(entryId);
        return handlers.onSubmit(message.draft);
      }
      handlers.onDraft(message.draft);
    });
    controller.beginSelfEntry(entryId, phoneCountry);
  });
  setRunning(running + 1);
  return {
    entryId,
    hold: () => access.use((controller) => controller.holdSelfEntry(entryId)),
    close() {
      if (!open) return;
      open = false;
      stop();
      access.use((controller) => controller.endSelfEntry(entryId));
      setRunning(running - 1);
    },
  };
}

/**
 * The customer form's way to let the customer type their details on the display: offered when
 * the shop allows it, the operator may edit customers, a display is there and no other form uses it.
 */
export function useDisplaySelfEntry(handlers: SelfEntryHandlers, access: DisplayAccess = customerDisplay) {
  const permissions = usePermissions();
  const shopOffers = useDisplayShopSettings().offerSelfEntry;
  const present = useDisplayPresent(access);
  const othersRunning = useSyncExternalStore(subscribeRunning, selfEntriesRunning) > 0;
  const country = useEstablishmentProfile().profile?.legal_country_code || 'FR';
  const latest = useRef(handlers);
  latest.current = handlers;
  const [session, setSession] = useState<SelfEntrySession | null>(null);

  const offered = session === null && !othersRunning && shopOffers && present && permissions.has('can_view_customers') && permissions.has('can_edit_customers');
  const open = useCallback(() => {
    if (!offered) return;
    setSession(
      beginDisplaySelfEntry(access, country, {
        onDraft: (draft) => latest.current.onDraft(draft),
        onSubmit: (draft) => latest.current.onSubmit(draft),
        onCancel: () => latest.current.onCancel(),
      }),
    );
  }, [offered, access, country]);
  const close = useCallback(() => {
    session?.close();
    setSession(null);
  }, [session]);
  useEffect(() => () => session?.close(), [session]);

  return { offered, active: session !== null, open, hold: () => session?.hold(), close };
}

import { useQueryClient } from '@tanstack/react-query';
import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { pushToast, type ToastTone } from '../components';
import { queryKey } from '../services/query-keys.ts';
import { useSession } from '../services/session.service.ts';
import { storedTraining } from '../services/stored-identity.ts';
import { pinSavedView, replaceSavedView, type DashboardPort, type PinOutcome } from './today-pins.ts';
import { fetchTodayWidgets, putTodayWidgets } from './today-widgets.api.ts';

const servicePort: DashboardPort = { fetch: fetchTodayWidgets, put: putTodayWidgets };

export const todayWidgetsKey = (token: string | null) => queryKey('dashboardWidgets', token, 'today');

const TOASTS: Record<PinOutcome, { key: string; tone: ToastTone }> = {
  pinned: { key: 'saved_views.pin_done', tone: 'neutral' },
  already: { key: 'saved_views.pin_already', tone: 'neutral' },
  limit: { key: 'saved_views.pin_limit', tone: 'warning' },
  failed: { key: 'saved_views.pin_failed', tone: 'error' },
};

// One pin at a time across every list: a second request while one runs is let go.
let pinning = false;

export interface TodayPins {
  pin(viewId: string): Promise<void>;
  /** Points a pinned view's widget at the view that took its place. */
  replace(oldViewId: string, newViewId: string): Promise<void>;
}

/** Pinning saved views on the home screen's dashboard, each attempt told by a toast and followed by a fresh read. */
export function useTodayPins(): TodayPins {
  const { t } = useTranslation();
  const { token } = useSession();
  const client = useQueryClient();
  // Entering or leaving training reloads the page: read once.
  const [training] = useState(() => storedTraining() !== null);
  return useMemo(() => {
    const refresh = () => client.invalidateQueries({ queryKey: todayWidgetsKey(token) });
    return {
      async pin(viewId) {
        if (pinning) return;
        pinning = true;
        try {
          const outcome = await pinSavedView(servicePort, viewId, training);
          pushToast({ message: t(TOASTS[outcome].key), tone: TOASTS[outcome].tone });
        } finally {
          pinning = false;
          void refresh();
        }
      },
      async replace(oldViewId, newViewId) {
        try {
          await replaceSavedView(servicePort, oldViewId, newViewId, training);
        } catch {
          pushToast({ message: t('saved_views.pin_failed'), tone: 'error' });
        } finally {
          void refresh();
        }
      },
    };
  }, [client, t, token, training]);
}

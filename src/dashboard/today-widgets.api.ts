import type { WidgetDef, WidgetLayout } from '@tarvo/caisse-core';
import { callService, ServiceAnswerError } from '../services/remote-call.ts';

/** A widget as the service keeps it, and, for a saved view this viewer sees, its name and list. */
export interface StoredWidget {
  def: WidgetDef;
  layout: WidgetLayout;
  /** Null, or why this viewer cannot be shown it. */
  unavailable: string | null;
  position: number;
  view?: { name: string; list_id: string };
}

export interface TodayDashboard {
  widgets: StoredWidget[];
  /** The shop has not arranged its own yet. */
  is_default: boolean;
}

export type SentWidget = { def: WidgetDef; layout?: WidgetLayout };

const PATH = '/dashboards/today/widgets';

/** A refusal reads as the service wrote it, else as the operation and the status. */
async function named<T>(operation: string, call: () => Promise<T>): Promise<T> {
  try {
    return await call();
  } catch (error) {
    if (error instanceof ServiceAnswerError && typeof error.body.message !== 'string') throw new Error(`${operation}: ${error.status}`);
    throw error;
  }
}

export const fetchTodayWidgets = (): Promise<TodayDashboard> => named('fetchTodayWidgets', () => callService<TodayDashboard>(PATH));

export const putTodayWidgets = (widgets: readonly SentWidget[]): Promise<TodayDashboard> =>
  named('putTodayWidgets', () => callService<TodayDashboard>(PATH, { method: 'PUT', body: { widgets } }));

import { sameWidget, TODAY_WIDGET_LIMIT, type WidgetDef } from '@tarvo/caisse-core';
import type { SentWidget, StoredWidget, TodayDashboard } from './today-widgets.api.ts';

/** How the dashboard is read and written back; the real calls, or the service's in a test. */
export interface DashboardPort {
  fetch(): Promise<TodayDashboard>;
  put(widgets: readonly SentWidget[]): Promise<unknown>;
}

export type PinOutcome = 'pinned' | 'already' | 'limit' | 'failed';

/**
 * The widgets a change starts from, by position: on the default dashboard, those this viewer cannot
 * be shown are left out, so the shop's first own list holds only what works.
 */
export function workingList(dashboard: TodayDashboard): StoredWidget[] {
  const sorted = [...dashboard.widgets].sort((a, b) => a.position - b.position);
  return dashboard.is_default ? sorted.filter((widget) => widget.unavailable === null) : sorted;
}

const sent = (widgets: readonly StoredWidget[]): SentWidget[] => widgets.map(({ def, layout }) => ({ def, layout }));
const savedView = (viewId: string): WidgetDef => ({ kind: 'saved_view', view_id: viewId });

/** Pins a saved view at the end of the dashboard; training never writes. */
export async function pinSavedView(port: DashboardPort, viewId: string, training: boolean): Promise<PinOutcome> {
  if (training) return 'failed';
  try {
    const list = workingList(await port.fetch());
    const def = savedView(viewId);
    if (list.some((widget) => sameWidget(widget.def, def))) return 'already';
    if (list.length >= TODAY_WIDGET_LIMIT) return 'limit';
    await port.put([...sent(list), { def }]);
    return 'pinned';
  } catch {
    return 'failed';
  }
}

/**
 * The list once a pinned view is replaced by another: the new one takes the old one's place and
 * layout, or, when it is pinned already, the old one only goes. Null when the old one is not pinned.
 */
export function replacedList(list: readonly StoredWidget[], oldViewId: string, newViewId: string): SentWidget[] | null {
  const old = savedView(oldViewId);
  const at = list.findIndex((widget) => sameWidget(widget.def, old));
  if (at < 0) return null;
  const next = savedView(newViewId);
  const kept = sent(list);
  if (list.some((widget) => sameWidget(widget.def, next))) kept.splice(at, 1);
  else kept[at] = { def: next, layout: list[at]!.layout };
  return kept;
}

/** Points the dashboard at a view's successor; answers whether it was written. */
export async function replaceSavedView(port: DashboardPort, oldViewId: string, newViewId: string, training: boolean): Promise<boolean> {
  if (training) return false;
  const widgets = replacedList(workingList(await port.fetch()), oldViewId, newViewId);
  if (widgets === null) return false;
  await port.put(widgets);
  return true;
}

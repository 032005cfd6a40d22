import { z } from 'zod';

/** How many widgets the home screen's "today" dashboard holds. */
export const TODAY_WIDGET_LIMIT = 12;

/** The figures a metric widget can show, over which window and compared with what. */
export const WIDGET_MEASURES = ['revenue', 'tickets', 'average_basket'] as const;
export const WIDGET_WINDOWS = ['today', 'this-week', 'this-month'] as const;
export const WIDGET_COMPARES = ['none', 'previous', 'last-year'] as const;

const DEF = 'INVALID_WIDGET_DEF';
export const widgetDefSchema = z.discriminatedUnion(
  'kind',
  [
    z.strictObject({
      kind: z.literal('metric'),
      measure: z.enum(WIDGET_MEASURES, { error: DEF }),
      window: z.enum(WIDGET_WINDOWS, { error: DEF }),
      compare: z.enum(WIDGET_COMPARES, { error: DEF }),
    }),
    z.strictObject({ kind: z.literal('saved_view'), view_id: z.string({ error: DEF }).min(1, { error: DEF }).max(64, { error: DEF }) }),
  ],
  { error: DEF },
);
export type WidgetDef = z.infer<typeof widgetDefSchema>;

// The placement is the dashboard's own business: kept as sent, within the size a grid cell needs.
const layoutSchema = z
  .record(z.string().max(32), z.union([z.number(), z.string().max(64), z.boolean()]), { error: 'INVALID_WIDGET_LAYOUT' })
  .refine((layout) => Object.keys(layout).length <= 16, { error: 'INVALID_WIDGET_LAYOUT' })
  .nullable();
export type WidgetLayout = z.infer<typeof layoutSchema>;

export const todayWidgetsBodySchema = z.strictObject(
  {
    widgets: z
      .array(z.strictObject({ def: widgetDefSchema, layout: layoutSchema.optional() }), { error: 'INVALID_WIDGETS' })
      .max(TODAY_WIDGET_LIMIT, { error: 'TODAY_WIDGET_LIMIT_REACHED' }),
  },
  { error: 'INVALID_WIDGETS' },
);
export type TodayWidgetsBody = z.infer<typeof todayWidgetsBodySchema>;

/** Two definitions are the same widget: metrics of the same measure, window and comparison, or the same saved view. */
export function sameWidget(a: WidgetDef, b: WidgetDef): boolean {
  if (a.kind === 'metric' && b.kind === 'metric') return a.measure === b.measure && a.window === b.window && a.compare === b.compare;
  if (a.kind === 'saved_view' && b.kind === 'saved_view') return a.view_id === b.view_id;
  return false;
}

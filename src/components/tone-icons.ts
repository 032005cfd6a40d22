import { CircleCheck, GraduationCap, Info, TriangleAlert, type LucideIcon } from 'lucide-react';

/** Check for positive and completed, info for info and neutral, warning for warning and error. */
export const TONE_ICONS: Record<'positive' | 'completed' | 'info' | 'neutral' | 'warning' | 'error' | 'training', LucideIcon> = {
  positive: CircleCheck,
  completed: CircleCheck,
  info: Info,
  neutral: Info,
  warning: TriangleAlert,
  error: TriangleAlert,
  training: GraduationCap,
};

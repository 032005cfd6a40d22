import { useTranslation } from 'react-i18next';
import { longDay } from '../i18n/dates.ts';
import { lastSeen } from './register.logic.ts';

export function useLastSeenText(): (lastSeenAt: string | null, live: boolean) => string {
  const { t, i18n } = useTranslation();
  return (lastSeenAt, live) => {
    const seen = lastSeen(lastSeenAt, live, new Date());
    if (!('at' in seen)) return t(seen.key, 'minutes' in seen ? { count: seen.minutes } : undefined);
    const time = new Intl.DateTimeFormat(i18n.language, { hour: '2-digit', minute: '2-digit' }).format(seen.at);
    const date = longDay(seen.at, i18n.language);
    return t(seen.key, { time, date });
  };
}

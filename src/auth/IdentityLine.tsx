import type { TFunction } from 'i18next';
import { useTranslation } from 'react-i18next';
import { Text } from '../components';
import { storageKeys } from '../services/stored-identity.ts';
import { readStored } from '../services/web-storage.ts';

/**
 * Today as the language writes it in full ("samedi 27 décembre"), from the translations' names
 * rather than `Intl.DateTimeFormat`: the browser loads its locale data on the first `Intl`
 * formatter, some 25 ms the gate pages would otherwise spend before their first paint.
 */
export function todayInWords(t: TFunction, today: Date): string {
  return t('common.today', { weekday: t(`common.weekdays.${today.getDay()}`), day: today.getDate(), month: t(`common.months.${today.getMonth()}`) });
}

/** Shop (where asked), register and today's date, as the titles of the gate pages show them. */
export function identityLine(t: TFunction, withShop: boolean, today = new Date()): string {
  return [withShop ? readStored('local', storageKeys.establishmentName) : null, readStored('local', storageKeys.registerLabel), todayInWords(t, today)]
    .filter(Boolean)
    .join(' · ');
}

export function IdentityLine({ withShop = false }: { withShop?: boolean }) {
  const { t } = useTranslation();
  return (
    <Text tone="muted">
      {identityLine(t, withShop)}
    </Text>
  );
}

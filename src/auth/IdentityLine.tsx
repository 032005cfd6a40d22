import { useTranslation } from 'react-i18next';
import { Text } from '../components';
import { storageKeys } from '../services/stored-identity.ts';
import { readStored } from '../services/web-storage.ts';

/** Shop (where asked), register and today's date, as the titles of the gate pages show them. */
export function identityLine(language: string, withShop: boolean, today = new Date()): string {
  const date = new Intl.DateTimeFormat(language, { weekday: 'long', day: 'numeric', month: 'long' }).format(today);
  return [withShop ? readStored('local', storageKeys.establishmentName) : null, readStored('local', storageKeys.registerLabel), date]
    .filter(Boolean)
    .join(' · ');
}

export function IdentityLine({ withShop = false }: { withShop?: boolean }) {
  const { i18n } = useTranslation();
  return (
    <Text tone="muted">
      {identityLine(i18n.language, withShop)}
    </Text>
  );
}

import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from '../components';
import { fetchPublicMessengerConfig, messengerLink } from './messenger/messenger.ts';
import { openSupportMail } from './open-outside.ts';

/**
 * "Besoin d'aide ?" for someone not signed in: the messenger as a visitor when the service offers
 * it, else the mail client towards the support address. A visitor's messenger follows the
 * language and goes with the launcher.
 */
export function HelpLauncher() {
  const { t, i18n } = useTranslation();
  const [opening, setOpening] = useState(false);
  const startedHere = useRef(false);
  useEffect(() => {
    if (startedHere.current) messengerLink.language(i18n.language);
  }, [i18n.language]);
  useEffect(
    () => () => {
      if (startedHere.current) messengerLink.leave();
      startedHere.current = false;
    },
    [],
  );
  const open = async () => {
    setOpening(true);
    try {
      const config = await fetchPublicMessengerConfig().catch(() => null);
      const messenger = config ? messengerLink.visitor(config, i18n.language) : null;
      if (messenger) {
        startedHere.current = true;
        messenger.show();
      } else {
        await openSupportMail(t);
      }
    } finally {
      setOpening(false);
    }
  };
  return (
    <Button variant="link" onClick={() => void open()} disabled={opening} testId="help-launcher">
      {t('help.launcher')}
    </Button>
  );
}

import { useSyncExternalStore, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Drawer, Field, Segmented, Select, Text, VStack } from '../components';
import { translations } from '../i18n';
import { LANGUAGES, type Language } from '../i18n/languages.ts';
import { tileName } from '../operator/tile-name.ts';
import { densityPreference, setDensityPreference, subscribeDensity, type DensityPreference } from '../services/density.service.ts';
import type { Viewer } from '../services/session-queries.ts';
import { signOut } from '../services/session.service.ts';

export interface AccountRow {
  id: string;
  label: string;
  onSelect(): void;
  tone?: 'training';
}

interface AccountMenuProps {
  open: boolean;
  onClose(): void;
  viewer: Viewer | null;
  place: string;
  /** Rows the frame adds (training entry, shop switch, lock), in order. */
  rows: readonly AccountRow[];
  /** Signing out is a guarded leave. */
  requestLeave(action: () => void): void;
}

function useDensityPreference(): DensityPreference {
  return useSyncExternalStore(subscribeDensity, densityPreference);
}

/** The person at the till, their preferences and the account actions. */
export function AccountMenu({ open, onClose, viewer, place, rows, requestLeave }: AccountMenuProps) {
  const { t, i18n } = useTranslation();
  const density = useDensityPreference();
  const row = (key: string, content: ReactNode) => (
    <div key={key} className="tv-account-menu__row">
      {content}
    </div>
  );
  const pick = (action: () => void) => () => {
    onClose();
    action();
  };
  return (
    <Drawer open={open} onClose={onClose} title={viewer ? tileName(viewer) : t('nav.account')} testId="account-menu">
        <VStack gap="md">
          {viewer && (
            <VStack gap="xs">
              <Text weight="semibold">{viewer.name}</Text>
              <Text tone="muted">{viewer.role === 'owner' ? t('users.role_owner') : t('users.role_operator')}</Text>
              <Text tone="muted">{viewer.email || t('users.no_email')}</Text>
            </VStack>
          )}
          {place && <Text tone="muted">{place}</Text>}
          {row(
            'language',
            <Field label={t('nav.language')}>
            <Select
              options={LANGUAGES.map(({ code, label }) => ({ value: code, label }))}
              value={(i18n.language as Language) ?? 'fr'}
              onChange={(language) => void translations.changeLanguage(language)}
              testId="account-language"
            />
            </Field>,
          )}
          {row(
            'density',
            <Field label={t('nav.density')} composite>
            <Segmented
              options={[
                { value: 'auto', label: t('nav.density_auto') },
                { value: 'standard', label: t('nav.density_standard') },
                { value: 'touch', label: t('nav.density_touch') },
              ]}
              value={density}
              onChange={(preference) => setDensityPreference(preference)}
              fullWidth
            />
            </Field>,
          )}
          {rows.map((extra) =>
            row(
              extra.id,
              <Button variant="soft" tone={extra.tone} fullWidth onClick={pick(extra.onSelect)} testId={extra.id}>
                {extra.label}
              </Button>,
            ),
          )}
          {row(
            'sign-out',
            <Button variant="ghost" tone="negative" fullWidth onClick={pick(() => requestLeave(() => void signOut()))} testId="sign-out">
              {t('register.sign_out')}
            </Button>,
          )}
        </VStack>
    </Drawer>
  );
}

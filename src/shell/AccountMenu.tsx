import { useSyncExternalStore, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Minus, Plus } from 'lucide-react';
import { Button, Drawer, Field, HStack, Icon, Segmented, Select, Text, VStack } from '../components';
import { translations } from '../i18n';
import { LANGUAGES, type Language } from '../i18n/languages.ts';
import { tileName } from '../operator/tile-name.ts';
import { platform } from '../platform';
import { densityPreference, setDensityPreference, subscribeDensity, type DensityPreference } from '../services/density.service.ts';
import type { Viewer } from '../services/session-queries.ts';
import { signOut } from '../services/session.service.ts';
import { zoom } from '../services/zoom.service.ts';
import { modifierSymbol } from './shortcuts.ts';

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
  onShortcuts(): void;
}

function useDensityPreference(): DensityPreference {
  return useSyncExternalStore(subscribeDensity, densityPreference);
}

/** Display size of the desktop host's web view: out, in, and back to 100 % when changed. */
function ZoomRow() {
  const { t, i18n } = useTranslation();
  const current = useSyncExternalStore(zoom.subscribe, zoom.current);
  const mod = modifierSymbol(platform.name);
  const percent = new Intl.NumberFormat(i18n.language, { style: 'percent' }).format(current);
  return (
    <Field label={t('nav.zoom')} composite>
      <HStack gap="sm" align="center">
        <Button variant="soft" size="sm" onClick={zoom.zoomOut} disabled={!zoom.canZoomOut()} label={t('nav.zoom_out', { mod })} testId="zoom-out">
          <Icon icon={Minus} size={16} />
        </Button>
        <span data-testid="zoom-level">
          <Text>{percent}</Text>
        </span>
        <Button variant="soft" size="sm" onClick={zoom.zoomIn} disabled={!zoom.canZoomIn()} label={t('nav.zoom_in', { mod })} testId="zoom-in">
          <Icon icon={Plus} size={16} />
        </Button>
        {current !== 1 && (
          <Button variant="ghost" size="sm" onClick={zoom.reset} testId="zoom-reset">
            {t('nav.zoom_reset', { mod })}
          </Button>
        )}
      </HStack>
    </Field>
  );
}

/** The person at the till, their preferences and the account actions. */
export function AccountMenu({ open, onClose, viewer, place, rows, requestLeave, onShortcuts }: AccountMenuProps) {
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
              <Text tone="muted">{viewer.role === 'owner' ? t('operator.role_owner') : t('operator.role_operator')}</Text>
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
          {platform.setting === 'desktop' && row('zoom', <ZoomRow />)}
          {rows.map((extra) =>
            row(
              extra.id,
              <Button variant="soft" tone={extra.tone} fullWidth onClick={pick(extra.onSelect)} testId={extra.id}>
                {extra.label}
              </Button>,
            ),
          )}
          {row(
            'shortcuts',
            <Button variant="ghost" fullWidth onClick={pick(onShortcuts)} testId="shortcuts-open">
              {t('nav.shortcuts_open')}
            </Button>,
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

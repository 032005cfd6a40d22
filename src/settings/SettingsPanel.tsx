import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Drawer } from '../components';
import type { SettingsSectionId } from '../navigation/route-table.ts';
import { useNavigation } from '../shell/navigation-state';
import { builtSections } from './section-pages.ts';
import { panelTarget, sectionEntry, sectionTitleKey, type VisibilityContext } from './sections.ts';
import { SectionPage } from './SettingsScreen';

interface SettingsPanelProps {
  /** The section asked for; null while the panel is closed. */
  section: SettingsSectionId | null;
  visibility: VisibilityContext;
  onClose: () => void;
}

/** A settings section beside the set-up hub; one the viewer does not see there opens on the settings screen. */
export function SettingsPanel({ section, visibility, onClose }: SettingsPanelProps) {
  const { t } = useTranslation();
  const { navigate } = useNavigation();
  const target = section ? panelTarget(section, visibility, builtSections) : null;
  useEffect(() => {
    if (target?.kind !== 'screen') return;
    onClose();
    navigate({ screen: 'settings', section: target.section });
  }, [target?.kind, target?.section]);
  if (target?.kind !== 'panel') return null;
  const entry = sectionEntry(target.section)!;
  const openFull = () => {
    onClose();
    navigate({ screen: 'settings', section: target.section });
  };
  return (
    <Drawer
      open
      onClose={onClose}
      showClose
      title={t(sectionTitleKey(entry, visibility))}
      subtitle={t(`settings.group_${entry.group}`)}
      testId={`settings-panel-${target.section}`}
      footer={
        <Button variant="link" onClick={openFull} testId="settings-panel-open-full">
          {t('settings.panel_open_full')}
        </Button>
      }
    >
      <SectionPage section={target.section} visibility={visibility} framed={false} />
    </Drawer>
  );
}

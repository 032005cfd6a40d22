import { useTranslation } from 'react-i18next';
import { Callout } from '../components';
import { usePermissions } from '../permissions/use-permissions.ts';
import { useNavigation } from '../shell/navigation-state';
import { SegmentEditor } from './SegmentEditor';
import { SegmentList } from './SegmentList';
import './segments.css';

/** The customers screen's segment views: the list, one segment, or a new one. */
export function SegmentsScreen() {
  const { t } = useTranslation();
  const { route } = useNavigation();
  const { isOwner } = usePermissions();
  if (!isOwner) {
    return (
      <div className="tv-page">
        <Callout tone="warning">{t('segments.owner_only')}</Callout>
      </div>
    );
  }
  if (route.view === 'segment' && typeof route.segmentId === 'string') return <SegmentEditor key={route.segmentId} segmentId={route.segmentId} template={null} />;
  if (route.view === 'segment_new') {
    const template = typeof route.template === 'string' ? route.template : null;
    return <SegmentEditor key={`new:${template ?? ''}`} segmentId={null} template={template} />;
  }
  return <SegmentList />;
}

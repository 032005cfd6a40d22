import { SEGMENT_TEMPLATE_IDS, type SegmentTemplateId } from '@tarvo/caisse-core';
import { useTranslation } from 'react-i18next';
import { Text } from '../components';

/** The creation shortcuts, one card each. */
export function TemplateCards({ onPick }: { onPick(id: SegmentTemplateId): void }) {
  const { t } = useTranslation();
  return (
    <div className="tv-segments__templates" data-testid="segment-templates">
      {SEGMENT_TEMPLATE_IDS.map((id) => (
        <button key={id} type="button" className="tv-segments__template" onClick={() => onPick(id)} data-testid={`segment-template-${id}`}>
          <Text weight="semibold">{t(`segments.template.${id}.name`)}</Text>
          <Text size="caption" tone="muted">{t(`segments.template.${id}.hint`)}</Text>
        </button>
      ))}
    </div>
  );
}

import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { Spinner, Text } from '../../components';
import type { RecordPanelBodyProps } from '../../shell/record-panels';
import { useLinkedEntry } from '../journal.api.ts';
import { drawerSubtitle, drawerTitle } from './drawer-titles.ts';
import { EntryBody } from './EntryDrawer';
import { useSaleView } from './SaleDrawer';
import './record-drawer.css';

// A sale or a journal entry shown over any screen, as the journal's drawers show them.

export function SalePanel({ id, setLabel, unavailable }: RecordPanelBodyProps) {
  const view = useSaleView(id, null, []);
  useEffect(() => {
    if (view.loaded) setLabel(view.title, view.receiptNumber ?? undefined);
    else if (view.missing) unavailable();
  }, [view.loaded, view.missing, view.title]);
  return (
    <div data-testid="sale-panel">
      <Text size="caption" tone="muted">
        {view.subtitle}
      </Text>
      {view.content}
    </div>
  );
}

export function EntryPanel({ id, setLabel, unavailable }: RecordPanelBodyProps) {
  const { t, i18n } = useTranslation();
  const read = useLinkedEntry(id);
  const entry = read.data;
  useEffect(() => {
    if (entry) setLabel(drawerTitle(entry, undefined, t));
    else if (read.isError) unavailable();
  }, [entry, read.isError]);
  if (!entry) return <Spinner />;
  return (
    <div className="tv-record-drawer__entry" data-testid="entry-panel">
      <Text size="caption" tone="muted">
        {drawerSubtitle(entry, undefined, t, i18n.language)}
      </Text>
      <EntryBody entry={entry} entries={[]} />
    </div>
  );
}

import type { ReactNode } from 'react';
import { Text } from '../../components';
import { routeOfRecord, type RecordRef } from '../../navigation/records.ts';
import { useNavigation } from '../../shell/navigation-state';
import { useRecordPanels } from '../../shell/record-panels';

/** A titled block of a record drawer; an optional one hides while its content shows nothing. */
export function DrawerSection({ title, children, testId, optional = false }: { title: string; children: ReactNode; testId?: string; optional?: boolean }) {
  return (
    <section className={optional ? 'tv-record-drawer__section tv-record-drawer__section--optional' : 'tv-record-drawer__section'} data-testid={testId}>
      <Text size="caption" tone="muted" weight="semibold">
        {title}
      </Text>
      {children}
    </section>
  );
}

/** A label and its value on one row. */
export function DrawerRow({ label, children, testId }: { label: ReactNode; children: ReactNode; testId?: string }) {
  return (
    <div className="tv-record-drawer__row" data-testid={testId}>
      <span className="tv-record-drawer__row-label">{label}</span>
      <span className="tv-record-drawer__row-value">{children}</span>
    </div>
  );
}

/** Opens a record over the screen when this build shows its kind in a panel, else on its own screen. */
export function useOpenRecord() {
  const panels = useRecordPanels();
  const { navigate } = useNavigation();
  return (record: RecordRef) => (panels.canOpen(record.kind) ? panels.open(record) : navigate(routeOfRecord(record)));
}

/** A link to another record, opened as `useOpenRecord` does. */
export function RecordLink({ record, children, testId }: { record: RecordRef; children: ReactNode; testId?: string }) {
  const open = useOpenRecord();
  return (
    <button type="button" className="tv-record-drawer__link" onClick={() => open(record)} data-testid={testId}>
      {children}
    </button>
  );
}

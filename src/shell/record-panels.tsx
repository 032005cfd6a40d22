import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ComponentType, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';
import { Maximize2, X } from 'lucide-react';
import { Button, Drawer, HStack, Icon, Text } from '../components';
import { noteRecentPage } from '../navigation/recent-pages.ts';
import { openInStack, readStack, recordOfRoute, routeOfRecord, writeStack, type RecordKind, type RecordRef } from '../navigation/records.ts';
import { formatFragment } from '../navigation/routes.ts';
import { useNavigation } from './navigation-state';
import { recordIcons } from './record-icons.ts';
import { cashRecordBodies } from '../cash/record-panels';
import { invoiceRecordBodies } from '../invoices/record-panels';
import { journalRecordBodies } from '../journal/drawer/record-panels';

export interface RecordPanelBodyProps {
  id: string;
  label: string | null;
  /** Once the record has loaded: its name in the trail and in the recent pages, with the search term that found it. */
  setLabel(label: string, term?: string): void;
  /** The record no longer exists: its panel collapses out of the stack. */
  unavailable(): void;
}

export type RecordPanelBodies = Partial<Record<RecordKind, ComponentType<RecordPanelBodyProps>>>;

/** The record kinds this build shows in a panel; each area adds its kind's body here. */
export const RECORD_PANEL_BODIES: RecordPanelBodies = { ...cashRecordBodies, ...journalRecordBodies, ...invoiceRecordBodies };

export interface RecordPanels {
  /** Opens a record over the current screen; a record already open is brought back to the top. */
  open(ref: RecordRef): void;
  /** Whether this build shows records of the kind in a panel (else they open on their screen). */
  canOpen(kind: RecordKind): boolean;
  /** A record screen names its own record, the base of the trail. */
  setLabel(ref: RecordRef, label: string, term?: string): void;
  /** A screen offering a dock gives its element: panels show docked there instead of floating. */
  setDock(element: HTMLElement | null): void;
}

const RecordPanelsContext = createContext<RecordPanels | null>(null);

export function useRecordPanels(): RecordPanels {
  const panels = useContext(RecordPanelsContext);
  if (!panels) throw new Error('useRecordPanels outside the frame');
  return panels;
}

const identity = ({ kind, id }: RecordRef) => `${kind}:${id}`;
const same = (a: RecordRef | null, b: RecordRef) => a !== null && identity(a) === identity(b);

/**
 * Records opened over the current screen without leaving it: a stack of at most eight kept in the
 * address (`s`), except on the till, which keeps it to itself. A record the route already shows
 * in full is the stack's base, never a panel of its own.
 */
export function RecordPanelsProvider({ bodies = RECORD_PANEL_BODIES, children }: { bodies?: RecordPanelBodies; children: ReactNode }) {
  const { route, query, setQuery, navigate, guard } = useNavigation();
  const [tillStack, setTillStack] = useState<RecordRef[]>([]);
  const [labels, setLabels] = useState<Record<string, string>>({});
  const [dock, setDock] = useState<HTMLElement | null>(null);
  const onTill = route.screen === 'caisse';
  const fragment = formatFragment(route);
  const base = recordOfRoute(route);
  const stack = (onTill ? tillStack : readStack(query.s, base)).filter((ref) => bodies[ref.kind]);

  // Another place starts without panels (the address one arrives with is read as it is).
  useEffect(() => setTillStack([]), [fragment]);

  const setStack = useCallback(
    (next: RecordRef[]) => (onTill ? setTillStack(next) : setQuery({ s: writeStack(next) })),
    [onTill, setQuery],
  );
  // Going back and closing may drop unsaved edits of a panel: the leave guard asks first.
  const guarded = useCallback((action: () => void) => guard.requestLeave(action, { to: route }), [guard, route]);
  const leaveBase = useCallback(() => navigate({ screen: route.screen }), [navigate, route.screen]);

  // Screens keep one set of actions; opening reads the stack as it is at the time.
  const latest = useRef({ base, stack, setStack });
  latest.current = { base, stack, setStack };
  const panels = useMemo<RecordPanels>(
    () => ({
      open: (ref) => {
        const current = latest.current;
        if (!bodies[ref.kind]) return;
        current.setStack(same(current.base, ref) ? [] : openInStack(current.stack, ref));
      },
      canOpen: (kind) => Boolean(bodies[kind]),
      setLabel: (ref, label, term) => {
        setLabels((current) => (current[identity(ref)] === label ? current : { ...current, [identity(ref)]: label }));
        noteRecentPage({ hash: formatFragment(routeOfRecord(ref)), title: label, ...(term ? { term } : {}) });
      },
      setDock,
    }),
    [bodies],
  );

  const top = stack.at(-1);
  const trail = [...(base ? [base] : []), ...stack];
  const chrome = top && {
    top,
    trail,
    labels,
    body: bodies[top.kind]!,
    crumb: (index: number) => guarded(() => setStack(stack.slice(0, index - (base ? 1 : 0) + 1))),
    close: () => guarded(() => (base ? leaveBase() : setStack([]))),
    openFull: () => navigate(routeOfRecord(top)),
    unavailable: (ref: RecordRef) => (same(base, ref) ? leaveBase() : setStack(stack.filter((entry) => !same(entry, ref)))),
    setLabel: panels.setLabel,
  };
  return (
    <RecordPanelsContext.Provider value={panels}>
      {children}
      {chrome && (dock ? createPortal(<DockedPanel {...chrome} />, dock) : <FloatingPanel {...chrome} />)}
    </RecordPanelsContext.Provider>
  );
}

interface PanelChrome {
  top: RecordRef;
  trail: RecordRef[];
  labels: Record<string, string>;
  body: ComponentType<RecordPanelBodyProps>;
  crumb(index: number): void;
  close(): void;
  openFull(): void;
  unavailable(ref: RecordRef): void;
  setLabel(ref: RecordRef, label: string, term?: string): void;
}

function useLabelOf(labels: Record<string, string>) {
  const { t } = useTranslation();
  return (ref: RecordRef) => labels[identity(ref)] ?? t('ui.spinner.loading');
}

function PanelContents({ top, trail, labels, body: Body, crumb, openFull, unavailable, setLabel }: PanelChrome) {
  const { t } = useTranslation();
  const labelOf = useLabelOf(labels);
  return (
    <>
      <HStack gap="sm" align="center" justify="space-between">
        {trail.length > 1 ? (
          <nav aria-label={t('nav.record_trail')} data-testid="record-trail">
            <ol className="tv-record-trail">
              {trail.map((ref, index) => (
                <li key={identity(ref)}>
                  {index < trail.length - 1 ? (
                    <Button variant="link" size="sm" onClick={() => crumb(index)} testId={`record-crumb-${identity(ref)}`}>
                      <Icon icon={recordIcons[ref.kind]} size={14} />
                      {labelOf(ref)}
                    </Button>
                  ) : (
                    <span aria-current="page">
                      <Icon icon={recordIcons[ref.kind]} size={14} />
                      {labelOf(ref)}
                    </span>
                  )}
                </li>
              ))}
            </ol>
          </nav>
        ) : (
          <span />
        )}
        <Button variant="ghost" size="sm" onClick={openFull} testId="record-open-full">
          <Icon icon={Maximize2} size={16} />
          {t('nav.record_open_full')}
        </Button>
      </HStack>
      <Body
        key={identity(top)}
        id={top.id}
        label={labels[identity(top)] ?? null}
        setLabel={(label, term) => setLabel(top, label, term)}
        unavailable={() => unavailable(top)}
      />
    </>
  );
}

function FloatingPanel(chrome: PanelChrome) {
  const labelOf = useLabelOf(chrome.labels);
  return (
    <Drawer open title={labelOf(chrome.top)} onClose={chrome.close} showClose testId="record-panel">
      <PanelContents {...chrome} />
    </Drawer>
  );
}

function DockedPanel(chrome: PanelChrome) {
  const { t } = useTranslation();
  const labelOf = useLabelOf(chrome.labels);
  return (
    <aside className="tv-record-dock" data-testid="record-panel" aria-label={labelOf(chrome.top)}>
      <HStack gap="sm" align="center" justify="space-between">
        <Text as="h2" weight="semibold">
          {labelOf(chrome.top)}
        </Text>
        <Button variant="icon" size="sm" label={t('common.close')} onClick={chrome.close}>
          <Icon icon={X} />
        </Button>
      </HStack>
      <PanelContents {...chrome} />
    </aside>
  );
}

/** Where a screen that offers a dock shows the panels beside itself. */
export function RecordDock() {
  const { setDock } = useRecordPanels();
  return <div className="tv-record-dock-slot" ref={setDock} />;
}

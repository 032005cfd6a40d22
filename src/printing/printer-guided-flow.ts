/**
 * The guided printer set-up as data: its five steps, when each applies and when it can be left,
 * the recap, and what saving does. The guided-flow runner draws and runs it; the draft, the
 * queues and the test are those of the printer settings section.
 */
import type { PrinterLink, PrinterSettings } from './printer-settings.ts';

export interface GuidedPrinterState {
  draft: PrinterSettings;
  /** The link the stored settings held when the flow opened. */
  storedLink: PrinterLink;
  /** Whether a link was picked in this run of the flow. */
  linkPicked: boolean;
  systemAvailable: boolean;
  /** A test print went out in this run. */
  testSent: boolean;
}

export type GuidedPrinterStepId = 'link' | 'queue' | 'host' | 'test' | 'recap';

export interface GuidedStep {
  id: GuidedPrinterStepId;
  optional: boolean;
  applies: (state: GuidedPrinterState) => boolean;
  canContinue: (state: GuidedPrinterState) => boolean;
}

const always = () => true;

export const printerFlowSteps: readonly GuidedStep[] = [
  { id: 'link', optional: true, applies: always, canContinue: (s) => s.linkPicked || s.storedLink !== 'none' },
  { id: 'queue', optional: false, applies: (s) => s.draft.link === 'system', canContinue: (s) => s.draft.queue.trim() !== '' },
  { id: 'host', optional: false, applies: (s) => s.draft.link === 'network', canContinue: (s) => s.draft.host.trim() !== '' },
  { id: 'test', optional: true, applies: (s) => s.draft.link !== 'none', canContinue: always },
  { id: 'recap', optional: false, applies: always, canContinue: always },
];

/** The links offered at the first step, in their order; picking one moves on. */
export const linkChoices = (state: Pick<GuidedPrinterState, 'systemAvailable'>): PrinterLink[] =>
  state.systemAvailable ? ['system', 'network', 'none'] : ['network', 'none'];

export const linkHintKey = (link: PrinterLink) => `guided.printer.link_${link}_hint`;

export const stepsOf = (state: GuidedPrinterState) => printerFlowSteps.filter((step) => step.applies(state));

type Translate = (key: string) => string;

export interface RecapLine {
  labelKey: string;
  value: string;
  /** The step its edit link goes back to. */
  edit: GuidedPrinterStepId;
}

/** The connection as one line: the link, then the queue or host:port; "none" alone. */
export function connectionText(draft: PrinterSettings, t: Translate): string {
  if (draft.link === 'none') return t('printer.link_none');
  const where = draft.link === 'system' ? draft.queue.trim() : `${draft.host.trim()}:${draft.port}`;
  return `${t(`printer.link_${draft.link}`)} · ${where}`;
}

export function recapLines(state: GuidedPrinterState, t: Translate): RecapLine[] {
  const lines: RecapLine[] = [{ labelKey: 'guided.printer.recap_connection', value: connectionText(state.draft, t), edit: 'link' }];
  if (state.draft.link === 'none') return lines;
  return [
    ...lines,
    { labelKey: 'guided.printer.recap_paper', value: t(`printer.columns_${state.draft.columns}`), edit: 'test' },
    { labelKey: 'guided.printer.recap_test', value: t(state.testSent ? 'guided.printer.test_sent' : 'guided.printer.test_not_sent'), edit: 'test' },
  ];
}

/** The shop identity preview beside the flow: ready at the recap or after a sent test. */
export function sidePanel(state: GuidedPrinterState, at: GuidedPrinterStepId): { ready: boolean; footerColumns: number | null } {
  return { ready: at === 'recap' || state.testSent, footerColumns: state.draft.link !== 'none' ? state.draft.columns : null };
}

export const printerGuidedFlow = {
  id: 'printer',
  titleKey: 'guided.printer.title',
  settingsSection: 'printer',
  hubNode: 'printer',
  saveLabelKey: 'guided.save',
  steps: printerFlowSteps,
  /** Saves the draft; without a printer the set-up hub card counts as done. */
  save(state: GuidedPrinterState, store: { save: (next: PrinterSettings) => unknown }): { completesHubCard: 'hub_done_printer' | null } {
    store.save(state.draft);
    return { completesHubCard: state.draft.link === 'none' ? 'hub_done_printer' : null };
  },
} as const;

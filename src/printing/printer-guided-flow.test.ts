import { describe, expect, it } from 'vitest';
import { createPrinterSettingsStore, DEFAULT_PRINTER_SETTINGS, type PrinterSettings } from './printer-settings.ts';
import { linkChoices, printerFlowSteps, printerGuidedFlow, recapLines, sidePanel, stepsOf, type GuidedPrinterState } from './printer-guided-flow.ts';

const state = (draft: Partial<PrinterSettings>, rest: Partial<GuidedPrinterState> = {}): GuidedPrinterState => ({
  draft: { ...DEFAULT_PRINTER_SETTINGS, ...draft },
  storedLink: 'none',
  linkPicked: true,
  systemAvailable: true,
  testSent: false,
  ...rest,
});
const t = (key: string) => `[${key}]`;
const step = (id: string) => printerFlowSteps.find((s) => s.id === id)!;

describe('the guided printer set-up', () => {
  it.each([
    ['system', ['link', 'queue', 'test', 'recap']],
    ['network', ['link', 'host', 'test', 'recap']],
    ['none', ['link', 'recap']],
  ] as const)('a %s link goes through %j', (link, ids) => {
    expect(stepsOf(state({ link })).map((s) => s.id)).toEqual(ids);
  });

  it('leaves each step only once it has what it needs', () => {
    expect(step('link').canContinue(state({}, { linkPicked: false }))).toBe(false);
    expect(step('link').canContinue(state({}, { linkPicked: false, storedLink: 'network' }))).toBe(true);
    expect(step('queue').canContinue(state({ link: 'system', queue: ' ' }))).toBe(false);
    expect(step('queue').canContinue(state({ link: 'system', queue: 'Star' }))).toBe(true);
    expect(step('host').canContinue(state({ link: 'network', host: '  ' }))).toBe(false);
    expect(step('host').canContinue(state({ link: 'network', host: '10.0.0.9' }))).toBe(true);
  });

  it('offers USB only where system printing exists', () => {
    expect(linkChoices({ systemAvailable: true })).toEqual(['system', 'network', 'none']);
    expect(linkChoices({ systemAvailable: false })).toEqual(['network', 'none']);
  });

  it('recaps the connection, the paper and the test', () => {
    expect(recapLines(state({ link: 'network', host: ' 10.0.0.9 ', port: 9101, columns: 42 }, { testSent: true }), t)).toEqual([
      { labelKey: 'guided.printer.recap_connection', value: '[printer.link_network] · 10.0.0.9:9101', edit: 'link' },
      { labelKey: 'guided.printer.recap_paper', value: '[printer.columns_42]', edit: 'test' },
      { labelKey: 'guided.printer.recap_test', value: '[guided.printer.test_sent]', edit: 'test' },
    ]);
    expect(recapLines(state({ link: 'system', queue: 'Star' }), t)[0]!.value).toBe('[printer.link_system] · Star');
    expect(recapLines(state({ link: 'none', host: 'x' }), t)).toEqual([{ labelKey: 'guided.printer.recap_connection', value: '[printer.link_none]', edit: 'link' }]);
  });

  it('shows the identity preview at the recap or after a test, with the paper for a printer', () => {
    expect(sidePanel(state({ link: 'network' }), 'host')).toEqual({ ready: false, footerColumns: 48 });
    expect(sidePanel(state({ link: 'network', columns: 32 }, { testSent: true }), 'test')).toEqual({ ready: true, footerColumns: 32 });
    expect(sidePanel(state({ link: 'none' }), 'recap')).toEqual({ ready: true, footerColumns: null });
  });

  it('saves the draft, and without a printer completes the hub card', () => {
    const store = createPrinterSettingsStore(() => null, () => {});
    expect(printerGuidedFlow.save(state({ link: 'network', host: 'p', port: 0 }), store)).toEqual({ completesHubCard: null });
    expect(store.get()).toMatchObject({ link: 'network', host: 'p', port: 9100 });
    expect(printerGuidedFlow.save(state({ link: 'none' }), store)).toEqual({ completesHubCard: 'hub_done_printer' });
  });
});

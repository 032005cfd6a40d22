import { codePageProbePage, encodeEscPos, type PrintRow } from '@tarvo/caisse-core';
import { describe, expect, it, vi } from 'vitest';
import {
  canPrintDirectly,
  listSystemPrinters,
  PRINTER_ERROR_CODES,
  PrinterError,
  printProbePage,
  printProblemKind,
  printRows,
  sendBytes,
  type PrintHost,
} from './dispatch.ts';
import { DEFAULT_PRINTER_SETTINGS, type PrinterSettings } from './printer-settings.ts';

const settings = (change: Partial<PrinterSettings>): PrinterSettings => ({ ...DEFAULT_PRINTER_SETTINGS, ...change });
const hostOf = (setting: PrintHost['setting'], name: PrintHost['name'], answer: (command: string, args?: Record<string, unknown>) => unknown = () => null) => {
  const invoke = vi.fn(async (command: string, args?: Record<string, unknown>) => answer(command, args));
  return { host: { setting, name, invoke } as unknown as PrintHost, invoke };
};
const linux = () => hostOf('desktop', 'linux');
const browser = () => hostOf('browser', 'browser');

describe('direct printing', () => {
  it.each([
    ['browser', 'network', '10.0.0.5', '', false],
    ['browser', 'system', '', 'Star', false],
    ['linux', 'none', '10.0.0.5', 'Star', false],
    ['linux', 'network', '10.0.0.5', '', true],
    ['linux', 'network', '   ', 'Star', false],
    ['linux', 'system', '', 'Star', true],
    ['linux', 'system', '10.0.0.5', ' \t', false],
    ['macos', 'system', '', 'Star', true],
    ['android', 'network', '10.0.0.5', '', false],
  ] as const)('%s with a %s link, host %j and queue %j: %s', (where, link, host, queue, possible) => {
    const { host: printHost } =
      where === 'browser' ? browser() : hostOf(where === 'android' ? 'mobile' : 'desktop', where);
    expect(canPrintDirectly(settings({ link, host, queue }), printHost)).toBe(possible);
  });
});

describe('sending bytes', () => {
  const bytes = new Uint8Array([27, 64, 0, 255]);

  it('sends a trimmed network target and the bytes as numbers', async () => {
    const { host, invoke } = linux();
    await sendBytes(bytes, settings({ link: 'network', host: ' 192.168.1.50 ', port: 9101, queue: 'ignored' }), host);
    expect(invoke).toHaveBeenCalledWith('print_raw', { target: { kind: 'network', host: '192.168.1.50', port: 9101 }, bytes: [27, 64, 0, 255] });
    await sendBytes(bytes, settings({ link: 'system', queue: ' Star_TSP ', host: 'ignored' }), host);
    expect(invoke).toHaveBeenLastCalledWith('print_raw', { target: { kind: 'system', queue: 'Star_TSP' }, bytes: [27, 64, 0, 255] });
  });

  it.each([
    ['in a plain browser', browser, settings({ link: 'network', host: '10.0.0.5' }), 'PRINTER_NOT_AVAILABLE'],
    ['with a blank host', linux, settings({ link: 'network', host: '  ' }), 'PRINTER_NOT_CONFIGURED'],
    ['without a link', linux, settings({ link: 'none', host: '10.0.0.5' }), 'PRINTER_NOT_CONFIGURED'],
  ] as const)('refuses %s before reaching the host', async (_, make, chosen, code) => {
    const { host, invoke } = make();
    await expect(sendBytes(bytes, chosen, host)).rejects.toEqual(new PrinterError(code));
    expect(invoke).not.toHaveBeenCalled();
  });

  it.each<[string, string]>([
    ...PRINTER_ERROR_CODES.map((code): [string, string] => [code, code]),
    ['invalid args `target`: missing field `kind`', 'PRINTER_WRITE_FAILED'],
    ['printer_unreachable', 'PRINTER_WRITE_FAILED'],
    ['', 'PRINTER_WRITE_FAILED'],
  ])('reads the native answer %j as %s', async (answer, code) => {
    const { host } = hostOf('desktop', 'linux', () => {
      throw new Error(answer);
    });
    const failure = await sendBytes(bytes, settings({ link: 'network', host: 'p' }), host).catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(PrinterError);
    expect((failure as PrinterError).code).toBe(code);
  });

  it('tells the user one of three kinds', () => {
    expect(PRINTER_ERROR_CODES.map((code) => [code, printProblemKind(code)])).toEqual([
      ['PRINTER_UNREACHABLE', 'unreachable'],
      ['PRINTER_ADDRESS_INVALID', 'misconfigured'],
      ['PRINTER_WRITE_FAILED', 'interrupted'],
      ['PRINTER_QUEUE_INVALID', 'misconfigured'],
      ['PRINTER_QUEUE_UNAVAILABLE', 'unreachable'],
      ['PRINTER_SYSTEM_UNSUPPORTED', 'misconfigured'],
      ['PRINTER_NOT_CONFIGURED', 'misconfigured'],
      ['PRINTER_NOT_AVAILABLE', 'misconfigured'],
    ]);
  });

  it('encodes rows and the probe page with the chosen paper, table and cut', async () => {
    const { host, invoke } = linux();
    const rows: PrintRow[] = [{ kind: 'text', text: 'Café 2,40 €', emphasis: 'bold' }, { kind: 'blank' }];
    const chosen = settings({ link: 'network', host: 'p', columns: 32, codeTable: 2, cut: false });
    await printRows(rows, chosen, host);
    await printProbePage(chosen, host);
    const sent = invoke.mock.calls.map(([, args]) => (args as { bytes: number[] }).bytes);
    expect(sent[0]).toEqual(Array.from(encodeEscPos(rows, { columns: 32, codeTable: 2, cut: false })));
    expect(sent[1]).toEqual(Array.from(codePageProbePage(false)));
  });
});

describe('system printers', () => {
  it('lists the queues on the desktop, and nothing when they cannot be had', async () => {
    expect(await listSystemPrinters(hostOf('desktop', 'linux', () => ['A', 'B']).host)).toEqual(['A', 'B']);
    expect(await listSystemPrinters(hostOf('desktop', 'linux', () => { throw new Error('PRINTER_QUEUE_UNAVAILABLE'); }).host)).toEqual([]);
    const { host, invoke } = browser();
    expect(await listSystemPrinters(host)).toEqual([]);
    expect(invoke).not.toHaveBeenCalled();
  });
});

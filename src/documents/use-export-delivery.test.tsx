import { act, renderHook } from '@testing-library/react';
import { beforeEach, describe, expect, test, vi } from 'vitest';
import { fakeHost } from './testing/fake-host-platform.ts';
import '../i18n';
import { currentToasts, dismissToast } from '../components/toast/toast-store';
import { useDownloadNotice } from './use-download-notice';
import { exportProblemOf, isHeaderOnly, useExportDelivery, type ExportFile } from './use-export-delivery';

const csv = (text: string) => new Blob([text], { type: 'text/csv' });

beforeEach(() => {
  fakeHost.reset();
  for (const toast of currentToasts()) dismissToast(toast.id);
});

describe('empty exports', () => {
  test.for([
    ['a header and its line end', 'date;total\r\n', true],
    ['a header without line end', 'date;total', true],
    ['nothing at all', '', true],
    ['a header and one row', 'date;total\r\n2025-06-30;12,00', false],
    ['a header and one row with its line end', 'date;total\n2025-06-30;12,00\n', false],
    ['5,000 bytes of one line (never read)', 'x'.repeat(5000), false],
  ] as const)('%s: header only is %s', async ([, text, expected]) => {
    expect(await isHeaderOnly(csv(text))).toBe(expected);
  });
});

test.for([
  ['EXPORT_TOO_LARGE: 60000 rows', 'too_large'],
  ['HTTP 413 EXPORT_TOO_LARGE', 'too_large'],
  ['CSV_EXPORT_EMPTY', 'empty'],
  ['CSV_EXPORT_EMPTY: no sale', 'failed'],
  ['CSV_EXPORT_FAILED', 'failed'],
  ['HTTP 500', 'failed'],
] as const)('an export failing with %j reads as %s', ([message, problem]) => {
  expect(exportProblemOf(message)).toBe(problem);
});

describe('download notice', () => {
  test.for([
    ['desktop', 'recu.pdf', 'Ouvert et enregistré dans Téléchargements : recu.pdf'],
    ['desktop', 'ventes.csv', 'Enregistré dans Téléchargements : ventes.csv'],
    ['browser', 'ventes.csv', 'Téléchargement terminé : ventes.csv'],
  ] as const)('in the %s, %s is announced as %j', async ([setting, name, text]) => {
    fakeHost.state.setting = setting;
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(() => undefined);
    URL.createObjectURL = vi.fn(() => 'blob:till/2');
    URL.revokeObjectURL = vi.fn();
    const { result } = renderHook(() => useDownloadNotice());
    expect(await result.current.download(async () => csv('x'), name)).toBe(true);
    expect(currentToasts().map((toast) => [toast.testId, toast.message])).toEqual([['download-toast', text]]);
  });

  test('the announced name is the one the file was saved under', async () => {
    fakeHost.state.files.set('recu.pdf', new Uint8Array());
    const { result } = renderHook(() => useDownloadNotice());
    await result.current.download(async () => csv('x'), () => 'recu.pdf');
    expect(currentToasts()[0]?.message).toBe('Ouvert et enregistré dans Téléchargements : recu (2).pdf');
  });

  test.for([
    ['gives nothing', async (): Promise<Blob | null> => null, undefined],
    ['throws', (): Promise<Blob | null> => Promise.reject(new Error('HTTP 503')), 'HTTP 503'],
  ] as const)('a fetch that %s delivers nothing and shows no toast', async ([, fetchFile, reported]) => {
    const onError = vi.fn();
    const { result } = renderHook(() => useDownloadNotice());
    expect(await result.current.download(fetchFile, 'x.csv', onError)).toBe(false);
    expect(onError.mock.calls.map(([error]) => (error as Error).message)).toEqual(reported ? [reported] : []);
    expect(currentToasts()).toEqual([]);
  });
});

describe('export delivery', () => {
  const exported = (text: string): ExportFile => ({ file: csv(text), name: 'ventes-juin.csv' });

  test('a header-only export is refused as empty when asked, and saved otherwise', async () => {
    const { result } = renderHook(() => useExportDelivery());
    await act(async () => {
      expect(await result.current.deliver(async () => exported('date;total\r\n'), { rejectEmpty: true })).toBe(false);
    });
    expect(result.current.error).toBe('CSV_EXPORT_EMPTY');
    expect(fakeHost.state.files.size).toBe(0);

    await act(async () => {
      expect(await result.current.deliver(async () => exported('date;total\r\n'))).toBe(true);
    });
    expect(result.current.error).toBeNull();
    expect(fakeHost.text('ventes-juin.csv')).toBe('date;total\r\n');
  });

  test('the thrown message is kept, else the default code, and clearError empties it', async () => {
    const { result } = renderHook(() => useExportDelivery());
    await act(() => result.current.deliver(() => Promise.reject(new Error('EXPORT_TOO_LARGE: 60000'))));
    expect(result.current.error).toBe('EXPORT_TOO_LARGE: 60000');

    fakeHost.state.writeFailure = 'cannot write ventes-juin.csv: Read-only file system';
    await act(() => result.current.deliver(async () => exported('a\nb')));
    expect(result.current.error).toBe('cannot write ventes-juin.csv: Read-only file system');

    await act(() => result.current.deliver(() => Promise.reject(new Error(''))));
    expect(result.current.error).toBe('CSV_EXPORT_FAILED');

    act(() => result.current.clearError());
    expect(result.current.error).toBeNull();
  });

  test('a second request while one runs is ignored', async () => {
    let finish: (file: ExportFile) => void = () => undefined;
    const first = vi.fn(() => new Promise<ExportFile>((resolve) => (finish = resolve)));
    const second = vi.fn(async () => exported('a\nb'));
    const { result } = renderHook(() => useExportDelivery());

    let running: Promise<boolean> = Promise.resolve(false);
    act(() => {
      running = result.current.deliver(first);
    });
    expect(result.current.busy).toBe(true);
    await act(async () => {
      expect(await result.current.deliver(second)).toBe(false);
    });
    expect(second).not.toHaveBeenCalled();

    await act(async () => {
      finish(exported('a\nb'));
      expect(await running).toBe(true);
    });
    expect(result.current.busy).toBe(false);
    expect([...fakeHost.state.files.keys()]).toEqual(['ventes-juin.csv']);
  });
});

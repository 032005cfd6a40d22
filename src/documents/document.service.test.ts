import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { fakeHost } from './testing/fake-host-platform.ts';
import { downloadFromUrl, openExternal, safeDocumentName, saveDocument, uniqueName } from './document.service';

const { state } = fakeHost;
const pdf = (text = '%PDF-1.4') => new Blob([text], { type: 'application/pdf' });

beforeEach(() => fakeHost.reset());
afterEach(() => vi.restoreAllMocks());

describe('safe names', () => {
  test.for([
    ['Facture 12/2024', 'application/pdf', 'Facture 12-2024.pdf'],
    ['ventes-2025.csv', 'text/csv', 'ventes-2025.csv'],
    ['ventes', 'text/csv; charset=utf-8', 'ventes.csv'],
    ['photo', 'IMAGE/JPEG', 'photo.jpg'],
    ['notes', 'application/x-unknown', 'notes'],
    ['notes', undefined, 'notes'],
    ['..', undefined, 'document'],
    ['.', undefined, 'document'],
    ['', undefined, 'document'],
    ['  ..  ', 'application/pdf', 'document.pdf'],
    ['../../.ssh/id', undefined, '..-..-.ssh-id'],
    ['a\\b:c*d?e"f<g>h|i\u0000j\u001fk', undefined, 'a-b-c-d-e-f-g-h-i-j-k'],
  ] as const)('%j as %s is saved as %j', ([name, type, expected]) => {
    expect(safeDocumentName(name, type)).toBe(expected);
  });
});

describe('unique names', () => {
  const takenOf = (names: Iterable<string>) => {
    const taken = new Set(names);
    return async (name: string) => taken.has(name);
  };

  test.for([
    ['recu.pdf', [], 'recu.pdf'],
    ['recu.pdf', ['recu.pdf'], 'recu (2).pdf'],
    ['recu.pdf', ['recu.pdf', 'recu (2).pdf', 'recu (3).pdf'], 'recu (4).pdf'],
    ['archive.tar.gz', ['archive.tar.gz'], 'archive.tar (2).gz'],
    ['README', ['README'], 'README (2)'],
    ['.env', ['.env'], '.env (2)'],
  ] as const)('%s among %j gives %s', async ([name, taken, expected]) => {
    expect(await uniqueName(name, takenOf(taken))).toBe(expected);
  });

  test('after "(99)" the current time in milliseconds is the counter', async () => {
    vi.useFakeTimers({ now: 1_750_000_000_123 });
    const taken = ['z.csv', ...Array.from({ length: 98 }, (_, index) => `z (${index + 2}).csv`)];
    expect(await uniqueName('z.csv', takenOf(taken))).toBe('z (1750000000123).csv');
    vi.useRealTimers();
  });
});

describe('saving on the desktop', () => {
  test('a second save of one name takes the next free name and leaves the first file as it was', async () => {
    expect(await saveDocument(pdf('first'), 'Facture 12/2024')).toBe('opened');
    expect(await saveDocument(pdf('second'), 'Facture 12/2024')).toBe('opened');
    expect(fakeHost.text('Facture 12-2024.pdf')).toBe('first');
    expect(fakeHost.text('Facture 12-2024 (2).pdf')).toBe('second');
    expect(state.opened).toEqual([fakeHost.path('Facture 12-2024.pdf'), fakeHost.path('Facture 12-2024 (2).pdf')]);
  });

  test('a name taken after its check is never overwritten: the write refuses it and the next free name is used', async () => {
    state.staleChecks = true;
    state.files.set('ticket.pdf', new TextEncoder().encode('already there'));
    await saveDocument(pdf('new'), 'ticket.pdf');
    expect(fakeHost.text('ticket.pdf')).toBe('already there');
    expect(fakeHost.text('ticket (2).pdf')).toBe('new');
  });

  test('two saves of one name at once both land, under different names', async () => {
    state.staleChecks = true;
    const outcomes = await Promise.all([saveDocument(pdf('a'), 'Z 12.pdf'), saveDocument(pdf('b'), 'Z 12.pdf')]);
    expect(outcomes).toEqual(['opened', 'opened']);
    expect([...state.files.keys()].sort()).toEqual(['Z 12 (2).pdf', 'Z 12.pdf']);
    expect([...state.files.values()].map((bytes) => new TextDecoder().decode(bytes)).sort()).toEqual(['a', 'b']);
  });

  test('a write failing for another reason fails the save and tries no other name', async () => {
    state.writeFailure = 'cannot write /home/caisse/Downloads/x.pdf: No space left on device';
    await expect(saveDocument(pdf(), 'x.pdf')).rejects.toThrow('No space left on device');
    expect(state.opened).toEqual([]);
  });

  // The file is written before the desktop is asked to show it: a viewer or file manager that
  // does not start leaves it saved in Downloads, and the outcome says so.
  test.for(['ticket.pdf', 'ventes.csv'])('%s stays saved when the desktop cannot show it', async (name) => {
    vi.spyOn(fakeHost.platform, 'openPath').mockRejectedValue(new Error('no handler could open the file'));
    vi.spyOn(fakeHost.platform, 'revealItem').mockRejectedValue(new Error('no handler could open the folder'));
    expect(await saveDocument(new Blob(['x']), name)).toBe('saved_downloads');
    expect(fakeHost.text(name)).toBe('x');
  });

  // Only the saved name decides: a service may claim any type for any file.
  test.for([
    ['photo', 'image/png', 'photo.png', 'opened'],
    ['SCAN.JPEG', '', 'SCAN.JPEG', 'opened'],
    ['facture.pdf', 'application/octet-stream', 'facture.pdf', 'opened'],
    ['plan.avif', '', 'plan.avif', 'opened'],
    ['archives', 'application/zip', 'archives.zip', 'revealed'],
    ['ventes', 'text/csv', 'ventes.csv', 'revealed'],
    ['x.sh', 'image/png', 'x.sh', 'revealed'],
    ['lisez-moi', 'image/png; name=x', 'lisez-moi.png', 'opened'],
  ] as const)('%s served as %j is saved as %s and %s', async ([name, type, saved, outcome]) => {
    expect(await saveDocument(new Blob(['x'], { type }), name)).toBe(outcome);
    const handed = outcome === 'opened' ? state.opened : state.revealed;
    const other = outcome === 'opened' ? state.revealed : state.opened;
    expect(handed).toEqual([fakeHost.path(saved)]);
    expect(other).toEqual([]);
  });
});

describe('saving in a plain browser', () => {
  test('the browser downloads the blob under the safe name', async () => {
    state.setting = 'browser';
    const click = vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(() => undefined);
    URL.createObjectURL = vi.fn(() => 'blob:till/1');
    URL.revokeObjectURL = vi.fn();
    expect(await saveDocument(pdf(), 'Avoir 3/2025')).toBe('downloaded');
    const link = click.mock.contexts[0] as HTMLAnchorElement;
    expect([link.download, link.href]).toEqual(['Avoir 3-2025.pdf', 'blob:till/1']);
    expect(state.files.size).toBe(0);
  });
});

describe('files by address', () => {
  const url = 'http://localhost:9000/documents/abc?token=t';

  test('an answer that is not a success throws "HTTP" and its status, and saves nothing', async () => {
    await expect(downloadFromUrl(url, 'recu.pdf')).rejects.toThrow(/^HTTP 404$/);
    expect(state.files.size).toBe(0);
  });

  test('the body is saved with the extension of its content type', async () => {
    state.responses.set(url, { status: 200, headers: [['Content-Type', 'application/pdf']], body: new TextEncoder().encode('%PDF') });
    expect(await downloadFromUrl(url, 'T-000123')).toBe('opened');
    expect(fakeHost.text('T-000123.pdf')).toBe('%PDF');
  });

  test.for(['desktop', 'browser'] as const)('in the %s, downloads and links open outside the till', async (setting) => {
    state.setting = setting;
    const open = vi.spyOn(window, 'open').mockImplementation(() => null);
    await openExternal('mailto:atelier@example.fr');
    if (setting === 'desktop') {
      expect(state.urls).toEqual(['mailto:atelier@example.fr']);
      expect(open).not.toHaveBeenCalled();
    } else {
      await downloadFromUrl(url, 'recu.pdf');
      expect(open.mock.calls).toEqual([
        ['mailto:atelier@example.fr', '_blank', 'noopener,noreferrer'],
        [url, '_blank', 'noopener,noreferrer'],
      ]);
    }
  });
});

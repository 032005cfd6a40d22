import { describe, expect, it, vi } from 'vitest';
import { createPrinterSettingsStore, DEFAULT_PRINTER_SETTINGS, sanitisePrinterSettings } from './printer-settings.ts';

describe('printer settings sanitising', () => {
  it.each([
    ['a missing key', null],
    ['a JSON number', 7],
    ['an array', [1, 2]],
    ['a string', 'network'],
  ])('%s gives the defaults', (_, stored) => {
    expect(sanitisePrinterSettings(stored)).toEqual(DEFAULT_PRINTER_SETTINGS);
  });

  it('replaces each field that breaks its rule, and keeps the others as typed', () => {
    expect(sanitisePrinterSettings({ link: 'usb', port: 70000, columns: 40, codeTable: -1, cut: 'yes', host: 5, queue: null })).toEqual(
      DEFAULT_PRINTER_SETTINGS,
    );
    expect(sanitisePrinterSettings({ link: 'system', host: ' 10.0.0.9 ', port: 1, queue: ' Star_TSP ', columns: 32, cut: false, codeTable: 0 })).toEqual({
      link: 'system', host: ' 10.0.0.9 ', port: 1, queue: ' Star_TSP ', columns: 32, cut: false, codeTable: 0,
    });
  });

  it.each([
    ['port', 0, 9100],
    ['port', 65535, 65535],
    ['port', 9100.5, 9100],
    ['port', '9100', 9100],
    ['codeTable', 255, 255],
    ['codeTable', 256, 19],
    ['codeTable', 2.5, 19],
    ['columns', 42, 42],
    ['columns', '48', 48],
  ])('%s %j reads as %j', (field, stored, read) => {
    expect(sanitisePrinterSettings({ [field]: stored })[field as 'port']).toBe(read);
  });
});

describe('printer settings store', () => {
  it('reads once, saves sanitised, and tells every subscriber', () => {
    const read = vi.fn(() => ({ link: 'network', host: 'till-printer' }));
    const written: string[] = [];
    const store = createPrinterSettingsStore(read, (json) => written.push(json));
    const seen: string[] = [];
    const stop = store.subscribe(() => seen.push(store.get().link));
    store.get();
    expect(store.get()).toMatchObject({ link: 'network', host: 'till-printer', port: 9100 });

    const saved = store.save({ ...store.get(), link: 'system', port: 0 });
    expect(saved.port).toBe(9100);
    expect(JSON.parse(written[0]!)).toEqual(saved);
    expect(store.get()).toBe(saved);
    stop();
    store.save({ ...saved, link: 'none' });
    expect(seen).toEqual(['system']);
    expect(read).toHaveBeenCalledTimes(1);
  });

  it('keeps a save in memory when storage refuses it', () => {
    const store = createPrinterSettingsStore(() => null, () => {
      throw new Error('QuotaExceededError');
    });
    store.save({ ...DEFAULT_PRINTER_SETTINGS, link: 'network', host: 'p' });
    expect(store.get().link).toBe('network');
  });

  it('reads what the browser stored', async () => {
    localStorage.setItem('caisse.printer', '{"link":"network","host":"192.168.1.50","port":9101}');
    vi.resetModules();
    const { printerSettings } = await import('./printer-settings.ts');
    expect(printerSettings.get()).toMatchObject({ link: 'network', host: '192.168.1.50', port: 9101 });
    localStorage.setItem('caisse.printer', '{not json');
    vi.resetModules();
    expect((await import('./printer-settings.ts')).printerSettings.get()).toEqual(DEFAULT_PRINTER_SETTINGS);
    localStorage.removeItem('caisse.printer');
  });
});

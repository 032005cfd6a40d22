import { expect, test, vi } from 'vitest';

// On the desktop a file saved beside one of the same name gets a counter: that name is the one to tell.
vi.mock('../documents/document.service', () => ({
  deliverDocument: async (_blob: Blob, name: string) => ({ outcome: 'revealed', fileName: name.replace('.csv', ' (1).csv') }),
}));
const { saveCustomerFile } = await import('./export-file.ts');

const csv = (text: string) => ({ name: 'clients.csv', blob: new Blob([text], { type: 'text/csv' }) });

test('answers the name the file was saved under', async () => {
  await expect(saveCustomerFile(async () => csv('nom\nAnna\n'), true)).resolves.toBe('clients (1).csv');
});

test('refuses a file with no line after its header only where asked', async () => {
  await expect(saveCustomerFile(async () => csv('nom\n'), true)).rejects.toThrow('CSV_EXPORT_EMPTY');
  await expect(saveCustomerFile(async () => csv('nom\n'), false)).resolves.toBe('clients (1).csv');
});

import { describe, expect, it } from 'vitest';
import { precheckBodySchema, saleBodySchema } from '../schemas/saleBody.ts';

const line = { product_id: 'bike', product_name: 'Vélo', quantity: 2, unit_ttc_cents: 50_000, vat_rate: 20, tracked_item_ids: ['u-1', 'u-2'] };
const sale = (unit_markings: unknown) => ({ lines: [line], payments: [{ method: 'cash', amount_cents: 100_000 }], idempotency_key: 'k-1', unit_markings });
const codesOf = (result: { success: boolean; error?: { issues: { message: string }[] } }) => (result.success ? [] : result.error!.issues.map((issue) => issue.message));

describe('the markings a sale gives its units', () => {
  it.each([
    ['a typed number, cleaned to letters and digits in upper case', [{ tracked_item_id: 'u-1', fnuci_number: ' ab-12 cd.34ef ' }], 'AB12CD34EF'],
    ['the shortest form', [{ tracked_item_id: 'u-1', fnuci_number: 'ab12cd34' }], 'AB12CD34'],
    ['the longest form', [{ tracked_item_id: 'u-1', fnuci_number: 'A'.repeat(17) }], 'A'.repeat(17)],
  ])('keeps %s', (_case, markings, kept) => {
    const parsed = saleBodySchema.parse(sale(markings));
    expect(parsed.unit_markings).toEqual([{ tracked_item_id: 'u-1', fnuci_number: kept }]);
  });

  it.each([
    ['a number too short once cleaned', [{ tracked_item_id: 'u-1', fnuci_number: 'AB-12-CD-3' }], 'INVALID_FNUCI_NUMBER'],
    ['a number too long', [{ tracked_item_id: 'u-1', fnuci_number: 'A'.repeat(18) }], 'INVALID_FNUCI_NUMBER'],
    ['a number of symbols only', [{ tracked_item_id: 'u-1', fnuci_number: '--------' }], 'INVALID_FNUCI_NUMBER'],
    ['a number that is not text', [{ tracked_item_id: 'u-1', fnuci_number: 12345678 }], 'INVALID_FNUCI_NUMBER'],
    ['a unit marked twice', [{ tracked_item_id: 'u-1', fnuci_number: 'AB12CD34EF' }, { tracked_item_id: 'u-1', fnuci_number: 'ZZ12CD34EF' }], 'SALE_UNIT_DUPLICATE_IN_REQUEST'],
    ['one number on two units, however typed', [{ tracked_item_id: 'u-1', fnuci_number: 'AB12CD34EF' }, { tracked_item_id: 'u-2', fnuci_number: 'ab 12 cd 34 ef' }], 'TRACKED_ITEM_FNUCI_TAKEN'],
    ['a unit the sale does not sell', [{ tracked_item_id: 'u-9', fnuci_number: 'AB12CD34EF' }], 'SALE_UNIT_MARKING_UNEXPECTED'],
    ['a marking without a unit', [{ fnuci_number: 'AB12CD34EF' }], 'INVALID_UNIT_MARKINGS'],
  ])('refuses %s', (_case, markings, code) => {
    expect(codesOf(saleBodySchema.safeParse(sale(markings)))).toContain(code);
  });

  it('takes the same markings in the precheck, against the units of its component lines too', () => {
    const component = { product_id: 'lock', quantity: 1, tracked_item_ids: ['u-3'] };
    const body = { lines: [line, component], unit_markings: [{ tracked_item_id: 'u-3', fnuci_number: 'ab12cd34ef' }] };
    expect(precheckBodySchema.parse(body).unit_markings).toEqual([{ tracked_item_id: 'u-3', fnuci_number: 'AB12CD34EF' }]);
    expect(codesOf(precheckBodySchema.safeParse({ ...body, lines: [line] }))).toEqual(['SALE_UNIT_MARKING_UNEXPECTED']);
  });
});

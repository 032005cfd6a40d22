import { describe, expect, it } from 'vitest';
import { accountingFileBytes, type AccountingEntry } from './entriesFile.ts';
import { ACCOUNTING_EXPORT_FORMATS, accountingExportFormatOf } from './exportFormats.ts';
import { encodeCp1252, encodeUtf8 } from './textBytes.ts';

const entry: AccountingEntry = {
  journal_code: 'VE',
  journal_label: 'Ventes',
  entry_number: '1',
  date: '2026-12-14',
  piece_ref: 'Z1',
  label: '=Ventes; "Z" n°1',
  validated_on: '2026-12-15',
  lines: [
    { account: '530', account_label: 'Caisse', sens: 'D', amount_cents: 123450 },
    { account: '707', account_label: 'Marchandises', sens: 'C', amount_cents: 102875 },
    { account: '44571', account_label: 'TVA collectée', sens: 'C', amount_cents: 20575 },
  ],
};

const layoutOf = (id: string) => accountingExportFormatOf(id)!.layout!;
// Both encodings write these fixtures' ASCII, Latin-1 and BOM the same way once read back as code points.
function decode(bytes: Uint8Array, encoding: string): string {
  if (encoding === 'windows-1252') return String.fromCharCode(...bytes);
  return decodeURIComponent([...bytes].map((byte) => `%${byte.toString(16).padStart(2, '0')}`).join(''));
}

describe('accounting files', () => {
  it.each([
    {
      id: 'csv',
      bom: true,
      header: 'journal;date;numero_ecriture;compte;libelle_compte;piece;libelle;debit;credit;devise',
      debitLine: `VE;2026-12-14;1;530;Caisse;Z1;"'=Ventes; ""Z"" n°1";1234,50;;EUR`,
    },
    {
      id: 'fec',
      bom: false,
      header: 'JournalCode\tJournalLib\tEcritureNum\tEcritureDate\tCompteNum\tCompteLib\tCompAuxNum\tCompAuxLib\tPieceRef\tPieceDate\tEcritureLib\tDebit\tCredit\tEcritureLet\tDateLet\tValidDate\tMontantdevise\tIdevise',
      debitLine: 'VE\tVentes\t1\t20261214\t530\tCaisse\t\t\tZ1\t20261214\t=Ventes; "Z" n°1\t1234,50\t\t\t\t20261215\t\t',
    },
    { id: 'ebp', bom: false, header: 'Journal;Date;Compte;Libelle;Debit;Credit;Piece', debitLine: `VE;14/12/2026;530;"'=Ventes; ""Z"" n°1";1234,50;;Z1` },
    {
      id: 'cegid_loop',
      bom: false,
      header: 'JournalCode;EcritureDate;CompteNum;CompteLib;Sens;Montant;PieceRef;EcritureLib',
      debitLine: `VE;14/12/2026;530;Caisse;D;1234,50;Z1;"'=Ventes; ""Z"" n°1"`,
    },
  ])('writes the $id layout: header, dates, the amount on its side, quoting and the guard', ({ id, bom, header, debitLine }) => {
    const layout = layoutOf(id);
    const bytes = accountingFileBytes([entry], layout, 'EUR');
    expect(bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf).toBe(bom);
    const text = decode(bytes, layout.encoding).replace(/^\uFEFF/, '');
    const rows = text.split('\r\n');
    expect(rows).toHaveLength(5);
    expect(rows.at(-1)).toBe('');
    expect(rows[0]).toBe(header);
    expect(rows[1]).toBe(debitLine);
    if (id === 'fec') for (const row of rows.slice(0, 4)) expect(row.split('\t')).toHaveLength(18);
  });

  it('puts a credit in the credit column and leaves the debit empty', () => {
    const text = decode(accountingFileBytes([entry], layoutOf('csv'), 'EUR'), 'utf-8');
    expect(text.split('\r\n')[2]).toBe(`VE;2026-12-14;1;707;Marchandises;Z1;"'=Ventes; ""Z"" n°1";;1028,75;EUR`);
  });

  it('keeps tabs and line ends out of the unquoted FEC cells', () => {
    const text = decode(accountingFileBytes([{ ...entry, label: 'a\tb\r\nc' }], layoutOf('fec'), 'EUR'), 'utf-8');
    expect(text.split('\r\n')[1]!.split('\t')[10]).toBe('a b  c');
  });

  it('lists the unavailable formats without a layout', () => {
    expect(ACCOUNTING_EXPORT_FORMATS.map((format) => [format.id, format.available])).toEqual([
      ['csv', true],
      ['fec', true],
      ['ebp', true],
      ['cegid_loop', true],
      ['sage_pnm', false],
      ['cegid_quadra', false],
      ['quickbooks', false],
    ]);
    expect(ACCOUNTING_EXPORT_FORMATS.every((format) => format.available === (format.layout !== null))).toBe(true);
  });
});

describe('file encodings', () => {
  it.each([
    ['plain and Latin-1', 'Ab é ü', [0x41, 0x62, 0x20, 0xe9, 0x20, 0xfc]],
    ['the 0x80 row', '€ œ – ’', [0x80, 0x20, 0x9c, 0x20, 0x96, 0x20, 0x92]],
    ['letters outside, by their bare letter', 'Łódź ő', [0x4c, 0xf3, 0x64, 0x7a, 0x20, 0x6f]],
    ['what has no letters in the page', '日 😀', [0x3f, 0x20, 0x3f]],
  ])('encodes %s', (_case, text, bytes) => {
    expect([...encodeCp1252(text)]).toEqual(bytes);
  });

  it.each([
    ['é', [0xc3, 0xa9]],
    ['€', [0xe2, 0x82, 0xac]],
    ['😀', [0xf0, 0x9f, 0x98, 0x80]],
  ])('writes %s in UTF-8', (text, bytes) => {
    expect([...encodeUtf8(text)]).toEqual(bytes);
  });

  it('writes the EBP file in the code page', () => {
    const bytes = accountingFileBytes([{ ...entry, label: 'Ventes €' }], layoutOf('ebp'), 'EUR');
    const row = [...bytes].slice(bytes.indexOf(0x0a) + 1);
    expect(row).toContain(0x80);
    expect(row).not.toContain(0xe2);
  });
});

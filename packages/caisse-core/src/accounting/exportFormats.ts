// The accounting file layouts the service writes, one per accountant's software.

export type AccountingExportFormatId = 'csv' | 'fec' | 'ebp' | 'cegid_loop' | 'sage_pnm' | 'cegid_quadra' | 'quickbooks';

export type AccountingColumn =
  | 'journal_code'
  | 'journal_label'
  | 'entry_number'
  | 'date'
  | 'account'
  | 'account_label'
  | 'aux_account'
  | 'aux_label'
  | 'piece_ref'
  | 'piece_date'
  | 'label'
  | 'debit'
  | 'credit'
  | 'sens'
  | 'amount'
  | 'lettering'
  | 'lettering_date'
  | 'validated_on'
  | 'currency'
  | 'currency_amount'
  | 'currency_code';

export type DateLayout = 'YYYY-MM-DD' | 'YYYYMMDD' | 'DD/MM/YYYY';

export interface AccountingFileLayout {
  extension: '.csv' | '.txt';
  mimeType: string;
  delimiter: ';' | '\t';
  encoding: 'utf-8' | 'windows-1252';
  bom: boolean;
  quoted: boolean;
  /** Whether cells pass the spreadsheet formula guard: files a spreadsheet may open do, the legal FEC keeps its text as booked. */
  guarded: boolean;
  dateLayout: DateLayout;
  /** Header text and the field each column shows. */
  columns: readonly (readonly [string, AccountingColumn])[];
}

export interface AccountingExportFormat {
  id: AccountingExportFormatId;
  label: string;
  available: boolean;
  layout: AccountingFileLayout | null;
}

const CP1252_CSV = { extension: '.csv', mimeType: 'text/csv;charset=windows-1252', delimiter: ';', encoding: 'windows-1252', bom: false, quoted: true, guarded: true, dateLayout: 'DD/MM/YYYY' } as const;

export const ACCOUNTING_EXPORT_FORMATS: readonly AccountingExportFormat[] = [
  {
    id: 'csv',
    label: 'CSV générique',
    available: true,
    layout: {
      extension: '.csv',
      mimeType: 'text/csv;charset=utf-8',
      delimiter: ';',
      encoding: 'utf-8',
      bom: true,
      quoted: true,
      guarded: true,
      dateLayout: 'YYYY-MM-DD',
      columns: [
        ['journal', 'journal_code'],
        ['date', 'date'],
        ['numero_ecriture', 'entry_number'],
        ['compte', 'account'],
        ['libelle_compte', 'account_label'],
        ['piece', 'piece_ref'],
        ['libelle', 'label'],
        ['debit', 'debit'],
        ['credit', 'credit'],
        ['devise', 'currency'],
      ],
    },
  },
  {
    id: 'fec',
    label: 'FEC (art. A47 A-1 du LPF)',
    available: true,
    layout: {
      extension: '.txt',
      mimeType: 'text/plain;charset=utf-8',
      delimiter: '\t',
      encoding: 'utf-8',
      bom: false,
      quoted: false,
      guarded: false,
      dateLayout: 'YYYYMMDD',
      columns: [
        ['JournalCode', 'journal_code'],
        ['JournalLib', 'journal_label'],
        ['EcritureNum', 'entry_number'],
        ['EcritureDate', 'date'],
        ['CompteNum', 'account'],
        ['CompteLib', 'account_label'],
        ['CompAuxNum', 'aux_account'],
        ['CompAuxLib', 'aux_label'],
        ['PieceRef', 'piece_ref'],
        ['PieceDate', 'piece_date'],
        ['EcritureLib', 'label'],
        ['Debit', 'debit'],
        ['Credit', 'credit'],
        ['EcritureLet', 'lettering'],
        ['DateLet', 'lettering_date'],
        ['ValidDate', 'validated_on'],
        ['Montantdevise', 'currency_amount'],
        ['Idevise', 'currency_code'],
      ],
    },
  },
  {
    id: 'ebp',
    label: 'EBP Comptabilité',
    available: true,
    layout: {
      ...CP1252_CSV,
      columns: [
        ['Journal', 'journal_code'],
        ['Date', 'date'],
        ['Compte', 'account'],
        ['Libelle', 'label'],
        ['Debit', 'debit'],
        ['Credit', 'credit'],
        ['Piece', 'piece_ref'],
      ],
    },
  },
  {
    id: 'cegid_loop',
    label: 'Cegid Loop',
    available: true,
    layout: {
      ...CP1252_CSV,
      columns: [
        ['JournalCode', 'journal_code'],
        ['EcritureDate', 'date'],
        ['CompteNum', 'account'],
        ['CompteLib', 'account_label'],
        ['Sens', 'sens'],
        ['Montant', 'amount'],
        ['PieceRef', 'piece_ref'],
        ['EcritureLib', 'label'],
      ],
    },
  },
  { id: 'sage_pnm', label: 'Sage PNM', available: false, layout: null },
  { id: 'cegid_quadra', label: 'Cegid Quadra', available: false, layout: null },
  { id: 'quickbooks', label: 'QuickBooks', available: false, layout: null },
];

export const accountingExportFormatOf = (id: string): AccountingExportFormat | null => ACCOUNTING_EXPORT_FORMATS.find((format) => format.id === id) ?? null;

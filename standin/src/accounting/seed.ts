// The demo shops' VAT accounts, so that their closed days export as they stand (second-hand
// goods sell under margin VAT at the standard rate); every other account keeps its suggestion.

import type { Db } from '../db/database.ts';
import { writeSection } from './chart.ts';

const FRENCH_RATES = [20, 10, 5.5, 2.1];

export function seedAccountingChart(db: Db, shopId: string): void {
  writeSection(
    db,
    shopId,
    'vat',
    [
      ...FRENCH_RATES.map((rate) => ({ key: String(rate), account: '44571', label: `TVA collectée ${rate} %` })),
      { key: '20:margin', account: '44571', label: 'TVA sur marge 20 %' },
    ],
  );
}

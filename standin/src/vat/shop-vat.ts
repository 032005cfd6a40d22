// What the shop's legal identity says of VAT exemptions: its country and the treatments its company may apply.

import { treatmentsOffered, vatRegimeOf, type ExemptTreatment } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { companyIdentityOf, REAL_SHOP } from '../routes/legal-identity.ts';

export function shopCountryOf(db: Db, establishmentId: string): string {
  const row = db.prepare(`SELECT legal_country_code FROM establishments WHERE id = (${REAL_SHOP})`).get(establishmentId) as { legal_country_code: string | null };
  return row.legal_country_code ?? 'FR';
}

export function shopTreatments(db: Db, establishmentId: string): readonly ExemptTreatment[] {
  return treatmentsOffered(shopCountryOf(db, establishmentId), vatRegimeOf(companyIdentityOf(db, establishmentId).vat_regime));
}

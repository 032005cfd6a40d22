/** The shop's sample receipt, as the printer test prints it and the receipt settings preview it. */
import { paperFor, sampleReceipt, type PrintRow, type SampleLineKey } from '@tarvo/caisse-core';
import { useEffect, useState } from 'react';
import { translations } from '../i18n';
import { useViewer } from '../services/session-queries.ts';
import { shopCurrency, useShopIdentity } from './shop-identity.ts';

/** What the receipt settings say about receipts; until the shop sets them, no footer and no operator. */
export interface ReceiptOptions {
  withLogo: boolean;
  receiptFooter?: string;
  showOperator?: boolean;
}

/** The sample line names in the document's language, which may not be the screen's. */
const translateSample = (key: SampleLineKey, language: string) => translations.i18n.getFixedT(language)(key);

/** The sample receipt for a paper width; null while the shop's details give none. */
export function useSampleRows({ withLogo, receiptFooter = '', showOperator = false }: ReceiptOptions): (columns: number) => readonly PrintRow[] | null {
  const identity = useShopIdentity();
  const viewer = useViewer();
  const language = identity.localeSettings?.locale;
  const [, languageLoaded] = useState(0);
  useEffect(() => {
    if (language) void translations.load(language).then(() => languageLoaded((n) => n + 1), () => undefined);
  }, [language]);
  return (columns) =>
    sampleReceipt({
      company: identity.company,
      establishmentLegal: identity.establishmentLegal,
      localeSettings: identity.localeSettings,
      currency: shopCurrency(),
      receiptFooter,
      showOperator,
      operatorFirstName: viewer?.first_name ?? null,
      hasLogo: withLogo,
      paper: paperFor(columns),
      translate: translateSample,
    });
}

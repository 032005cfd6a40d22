import { lookupScheme, TILL_TENDER_LABEL_KEYS, tillTenderOf } from '@tarvo/caisse-core';
import { useTranslation } from 'react-i18next';

export const formatRate = (rate: number, language: string) => `${rate.toLocaleString(language, { maximumFractionDigits: 2 })} %`;

/** The words the chart of accounts and the ventilation show for accounts, tenders and rates. */
export function useAccountNames() {
  const { t, i18n } = useTranslation();
  const rate = (value: number | string) => formatRate(Number(value), i18n.language);
  /** The name of a suggested account of the chart ("Ventes de marchandises"), or none for others. */
  const accountName = (account: string): string => t(`journal.pcg_account_${account}`, { defaultValue: '' });
  return {
    accountName,
    /** The account and its name, as a placeholder shows the account kept when none is typed. */
    suggested: (account: string | null | undefined) => (account ? [account, accountName(account)].filter(Boolean).join(' · ') : ''),
    /** A shelf by its label; the rows for rentals and stored value, which are no shelf, by their key. */
    shelf: (row: { key: string; label: string }) => row.label || t(`accounting.shelf_${row.key}`, { defaultValue: row.key }),
    /** A payment method, or a method and its scheme ("card:visa"). */
    settlement: (key: string) => {
      const [method = key, scheme] = key.split(':');
      const till = tillTenderOf(method);
      const methodName = till ? t(TILL_TENDER_LABEL_KEYS[till]) : method;
      return scheme ? `${methodName} · ${lookupScheme(scheme)?.displayName ?? scheme}` : methodName;
    },
    /** A VAT rate ("20"), or a margin rate ("20:margin"). */
    vat: (key: string) => {
      const [value = key, scheme] = key.split(':');
      return t(scheme === 'margin' ? 'journal.z_vat_margin' : 'journal.z_vat', { rate: rate(value) });
    },
    treatment: (treatment: string) => t(`vat.treatment_${treatment}`, { defaultValue: treatment }),
    rate,
  };
}

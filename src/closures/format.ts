import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';

/** A VAT rate held in percent ("20", "5.5") as the language writes it. */
export function useRate(): (value: number) => string {
  const { i18n } = useTranslation();
  return useMemo(() => {
    const format = new Intl.NumberFormat(i18n.language, { maximumFractionDigits: 2 });
    return (value: number) => `${format.format(value)} %`;
  }, [i18n.language]);
}

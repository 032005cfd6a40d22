import { paymentMethodLabel, schemeDisplayName } from '@tarvo/caisse-core';
import { useTranslation } from 'react-i18next';

/** A payment's name on screen: the method's, after the scheme's when it names one. */
export function usePaymentLabel(): (method: string, scheme: string | null | undefined) => string {
  const { i18n } = useTranslation();
  return (method, scheme) => {
    const name = paymentMethodLabel(method, i18n.language);
    return scheme ? `${schemeDisplayName(method, scheme) ?? scheme} · ${name}` : name;
  };
}

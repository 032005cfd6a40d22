import { useTranslation } from 'react-i18next';
import { formatMoney } from '../../money';
import { DrawerRow } from './drawer-parts';
import type { RefundLeg } from './refund-view.ts';

/** A refund's legs, each named by how the money went back; struck when a correction replaced them. */
export function RefundLegRows({ legs, struck = false }: { legs: readonly RefundLeg[]; struck?: boolean }) {
  const { t } = useTranslation();
  return (
    <>
      {legs.map((leg, index) => {
        const label = t(`journal.drawer_leg_${leg.method}`, { card: leg.card ?? '', brand: leg.brand ?? '', defaultValue: t('journal.method_misc') });
        const amount = formatMoney(leg.amountCents);
        return (
          <DrawerRow key={index} label={struck ? <s>{label}</s> : label}>
            {struck ? <s>{amount}</s> : amount}
          </DrawerRow>
        );
      })}
    </>
  );
}

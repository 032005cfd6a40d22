import { useTranslation } from 'react-i18next';
import { HStack, Text, VStack } from '../../components';
import { formatMoney } from '../../money';
import { tradeInName, type TradeInDraft } from './trade-in-drafts.ts';

/** The objects a recorded sale took in trade, as its success screen lists them. */
export function SaleTradeIns({ objects }: { objects: readonly TradeInDraft[] }) {
  const { t } = useTranslation();
  if (objects.length === 0) return null;
  return (
    <div data-testid="sale-trade-ins">
      <VStack gap="xs">
        <Text weight="semibold">{t('caisse.trade_in.sale_objects')}</Text>
        {objects.map((object) => (
          <HStack key={object.id} gap="sm" justify="space-between">
            <Text>{tradeInName(object) ?? t(`caisse.trade_in.kinds.${object.kind}`)}</Text>
            <Text>−{formatMoney(object.valueCents ?? 0)}</Text>
          </HStack>
        ))}
      </VStack>
    </div>
  );
}

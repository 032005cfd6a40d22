import { maskedStoredValueCode } from '@tarvo/caisse-core';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Text } from '../../components';
import { formatMoney } from '../../money';
import { DrawerSection, RecordLink } from './drawer-parts';
import { lineDiscountCents, type ShownLine } from './sale-lines.ts';
import type { SaleRecordPack, SaleUnit } from './sale-record.api.ts';

interface SaleLinesProps {
  lines: readonly ShownLine[];
  packs: readonly SaleRecordPack[];
  /** What a unit row offers beside its identifier (its correction), when anything. */
  unitAction?: (unit: SaleUnit, line: ShownLine) => ReactNode;
}

/** The sale's detail: packs with their lines, then the lines sold alone. */
export function SaleLines({ lines, packs, unitAction }: SaleLinesProps) {
  const { t } = useTranslation();
  const alone = lines.filter(({ line }) => !line.sale_pack_id || !packs.some((pack) => pack.id === line.sale_pack_id));
  return (
    <DrawerSection title={t('journal.drawer_detail')} testId="sale-drawer-lines">
      {packs.map((pack) => (
        <div key={pack.id} className="tv-record-drawer__pack">
          <div className="tv-record-drawer__line-head">
            <Text weight="semibold">{`${pack.quantity} × ${pack.name}`}</Text>
            <Text>{formatMoney(pack.total_ttc_cents)}</Text>
          </div>
          {lines
            .filter(({ line }) => line.sale_pack_id === pack.id)
            .map((shown, index) => (
              <LineView key={index} shown={shown} unitAction={unitAction} inPack />
            ))}
        </div>
      ))}
      {alone.map((shown, index) => (
        <LineView key={index} shown={shown} unitAction={unitAction} />
      ))}
    </DrawerSection>
  );
}

function LineView({ shown, unitAction, inPack = false }: { shown: ShownLine; unitAction?: SaleLinesProps['unitAction']; inPack?: boolean }) {
  const { t } = useTranslation();
  const { line, giftCards } = shown;
  const name = [line.custom_label || line.product_name, line.variant_label].filter(Boolean).join(' · ');
  const returned = line.returned_quantity ?? 0;
  const discount = lineDiscountCents(line);
  const notes = [
    line.condition && line.condition !== 'new' ? t(`journal.drawer_condition_${line.condition}`, { defaultValue: line.condition }) : null,
    line.price_rule_label ? t('journal.drawer_price_rule', { rule: line.price_rule_label }) : null,
    line.list_unit_ttc_cents != null && line.list_unit_ttc_cents !== line.unit_ttc_cents ? t('journal.drawer_list_price', { amount: formatMoney(line.list_unit_ttc_cents) }) : null,
    discount > 0 ? t('journal.drawer_line_discount', { amount: formatMoney(discount) }) : null,
  ].filter(Boolean);
  return (
    <div className={inPack ? 'tv-record-drawer__line tv-record-drawer__line--in-pack' : 'tv-record-drawer__line'} data-testid="sale-drawer-line">
      <div className="tv-record-drawer__line-head">
        <span>
          {returned > 0 ? (
            <>
              <s data-testid="sale-drawer-returned">{line.quantity}</s> {line.quantity - returned}
            </>
          ) : (
            line.quantity
          )}
          {` × ${name}`}
        </span>
        {!inPack && <Text>{formatMoney(line.line_ttc_cents)}</Text>}
      </div>
      {notes.length > 0 && (
        <Text size="caption" tone="muted">
          {notes.join(' · ')}
        </Text>
      )}
      {returned > 0 && (
        <Text size="caption" tone="warning">
          {t('journal.drawer_returned', { count: returned })}
        </Text>
      )}
      {(line.units ?? []).map((unit) => (
        <div key={unit.id} className="tv-record-drawer__unit" data-testid="sale-drawer-unit">
          <RecordLink record={{ kind: 'object', id: unit.tracked_item_id }}>{unit.returned || unit.traded_in ? <s>{unit.identifier}</s> : unit.identifier}</RecordLink>
          {unit.returned && <Text size="caption" tone="muted">{t('journal.drawer_unit_returned')}</Text>}
          {unit.traded_in && <Text size="caption" tone="muted">{t('journal.drawer_unit_traded_in')}</Text>}
          {unitAction?.(unit, shown)}
        </div>
      ))}
      {giftCards.map((card) => (
        <Text key={card.last4} size="caption" mono>
          {card.storedValueId ? (
            <RecordLink record={{ kind: 'stored_value', id: card.storedValueId }}>{maskedStoredValueCode('gift_card', card.last4)}</RecordLink>
          ) : (
            maskedStoredValueCode('gift_card', card.last4)
          )}
        </Text>
      ))}
    </div>
  );
}

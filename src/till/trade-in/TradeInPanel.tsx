import { ID_DOCUMENT_KINDS, requiredSellerFields, TRADE_IN_KINDS, type SellerField, type TradeInCondition, type TradeInKind } from '@tarvo/caisse-core';
import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Card, Field, HStack, Segmented, Select, Switch, Text, TextInput, VStack } from '../../components';
import { formatMoney, MoneyField, parseMoney } from '../../money';
import { useTillSubmission } from '../payment/submission-store.ts';
import { ticketLocked } from '../payment/sale-submission.ts';
import type { PricedTicket } from '../ticket/ticket-lines.ts';
import type { TicketState } from '../ticket/ticket-state.ts';
import { queryKey } from '../../services/query-keys.ts';
import { useSession } from '../../services/session.service.ts';
import { customerItems, linkArticle } from './trade-in.api.ts';
import { tradeInActions } from './trade-in-actions.ts';
import { useDraftBlocker } from './trade-in-blocker.ts';
import type { TradeInDraft, TradeInSeller } from './trade-in-drafts.ts';
import { tradeInRefusalText } from './trade-in-refusal-text.ts';
import { useTradeIn } from './use-trade-in.ts';
import './trade-in.css';

interface TradeInPanelProps {
  ticket: TicketState;
  priced: PricedTicket;
  shopId: string;
}

/** The objects the customer trades in, their seller, and what still keeps them from the payment. */
export default function TradeInPanel({ ticket, priced, shopId }: TradeInPanelProps) {
  const { t } = useTranslation();
  const view = useTradeIn(ticket, priced);
  const submission = useTillSubmission();
  const locked = ticketLocked(submission);
  const fieldLabel = (field: SellerField) => t(`caisse.trade_in.seller_${field}`);
  const refusal = view.refusal && tradeInRefusalText(view.refusal, fieldLabel);
  return (
    <section className="tv-trade-in" aria-label={t('caisse.trade_in.title')} data-testid="trade-in-panel">
      <span data-testid="trade-in-to-collect">
        <Text weight="semibold">{t('caisse.trade_in.to_collect', { amount: formatMoney(view.toCollectCents) })}</Text>
      </span>
      {ticket.tradeIn.map((draft, index) => (
        <DraftCard key={draft.id} draft={draft} ordinal={index + 1} shopId={shopId} locked={locked} />
      ))}
      {ticket.customer && <CustomerItems customerId={ticket.customer.id} shopId={shopId} locked={locked} />}
      <Button variant="outline" size="sm" onClick={() => tradeInActions.add(shopId)} disabled={locked} testId="trade-in-add-another">
        {t('caisse.trade_in.add_another')}
      </Button>
      <SellerForm seller={ticket.tradeInSeller} customerName={ticket.customer?.name ?? null} required={new Set(requiredSellerFields(view.usedGoods))} locked={locked} outcomeUnknown={submission.status === 'outcome_unknown'} />
      {refusal && (
        <Callout tone="warning" testId="trade-in-refusal">
          {t(refusal.key, refusal.values)}
        </Callout>
      )}
    </section>
  );
}

/** The customer's objects the shop already knows, to take in trade as they are recorded. */
function CustomerItems({ customerId, shopId, locked }: { customerId: string; shopId: string; locked: boolean }) {
  const { t } = useTranslation();
  const { token } = useSession();
  const known = useQuery({ queryKey: queryKey('tradeInCustomerItems', token, customerId), enabled: token !== null, queryFn: () => customerItems(customerId) });
  const items = known.data?.items ?? [];
  if (items.length === 0) return null;
  return (
    <VStack gap="xs">
      <Text weight="semibold">{t('caisse.trade_in.customer_items')}</Text>
      {items.map((item) => (
        <HStack key={item.id} gap="sm" justify="space-between">
          <Text>{[t(`caisse.trade_in.kinds.${item.kind}`), item.brand, item.model, item.serial_number ?? item.fnuci_number].filter(Boolean).join(' · ')}</Text>
          <Button variant="outline" size="sm" onClick={() => tradeInActions.addKnown(shopId, item)} disabled={locked}>
            {t('caisse.trade_in.take_known')}
          </Button>
        </HStack>
      ))}
    </VStack>
  );
}

function DraftCard({ draft, ordinal, shopId, locked }: { draft: TradeInDraft; ordinal: number; shopId: string; locked: boolean }) {
  const { t } = useTranslation();
  const [linking, setLinking] = useState<'idle' | 'busy' | 'failed'>('idle');
  const blocker = useDraftBlocker(draft);
  const edit = (change: Parameters<typeof tradeInActions.edit>[1]) => tradeInActions.edit(draft.id, change);
  const link = async () => {
    setLinking('busy');
    try {
      tradeInActions.link(shopId, draft.id, await linkArticle(draft));
      setLinking('idle');
    } catch {
      setLinking('failed');
    }
  };
  const kinds = TRADE_IN_KINDS.map((kind) => ({ value: kind, label: t(`caisse.trade_in.kinds.${kind}`) }));
  const conditions = (['used', 'refurbished'] as const).map((condition) => ({ value: condition, label: t(`caisse.trade_in.condition_${condition}`), disabled: locked }));
  const prefix = `trade-in-${ordinal}`;
  return (
    <Card className="tv-trade-in__object" testId={prefix}>
      <VStack gap="xs">
        <HStack gap="sm" justify="space-between">
          <Text weight="semibold">{t('caisse.trade_in.object', { ordinal })}</Text>
          <Button variant="ghost" size="sm" tone="negative" onClick={() => tradeInActions.remove(draft.id)} disabled={locked} testId={`${prefix}-remove`}>
            {t('caisse.trade_in.remove')}
          </Button>
        </HStack>
        <div className="tv-trade-in__grid">
          <Field label={t('caisse.trade_in.kind')}>
            <Select<TradeInKind> options={kinds} value={draft.kind} onChange={(kind) => edit({ kind })} disabled={locked} size="sm" testId={`${prefix}-kind`} />
          </Field>
          <Field label={t('caisse.trade_in.condition')} composite>
            <Segmented<TradeInCondition> options={conditions} value={draft.condition} onChange={(condition) => edit({ condition })} size="sm" />
          </Field>
          <Field label={t('caisse.trade_in.brand')}>
            <TextInput value={draft.brand} onChange={(brand) => edit({ brand })} disabled={locked} size="sm" testId={`${prefix}-brand`} />
          </Field>
          <Field label={t('caisse.trade_in.model')}>
            <TextInput value={draft.model} onChange={(model) => edit({ model })} disabled={locked} size="sm" testId={`${prefix}-model`} />
          </Field>
          <Field label={t('caisse.trade_in.serial_number')}>
            <TextInput value={draft.serialNumber} onChange={(serialNumber) => edit({ serialNumber })} disabled={locked} size="sm" testId={`${prefix}-serial`} />
          </Field>
          {draft.kind === 'bike' && (
            <Field label={t('caisse.trade_in.fnuci_number')}>
              <TextInput value={draft.fnuciNumber} onChange={(fnuciNumber) => edit({ fnuciNumber })} disabled={locked} size="sm" testId={`${prefix}-fnuci`} />
            </Field>
          )}
          <AmountField label={t('caisse.trade_in.value')} cents={draft.valueCents} onChange={(valueCents) => edit({ valueCents })} disabled={locked} testId={`${prefix}-value`} />
          <AmountField label={t('caisse.trade_in.resale_price')} cents={draft.resalePriceCents} onChange={(resalePriceCents) => edit({ resalePriceCents })} disabled={locked} testId={`${prefix}-resale`} />
        </div>
        <HStack gap="sm" align="center" wrap>
          {draft.confirmed && draft.articleName ? (
            <span data-testid={`${prefix}-article`}><Text tone="success">{t('caisse.trade_in.linked', { name: draft.articleName })}</Text></span>
          ) : (
            <Button variant="secondary" size="sm" onClick={() => void link()} disabled={locked || linking === 'busy' || !(draft.brand.trim() || draft.model.trim())} testId={`${prefix}-link`}>
              {t('caisse.trade_in.link')}
            </Button>
          )}
          {linking === 'failed' && <Text tone="danger">{t('caisse.trade_in.link_failed')}</Text>}
        </HStack>
        {blocker && (
          <Callout tone="warning" testId={`${prefix}-blocker`}>
            {t(blocker.key, blocker.values)}
          </Callout>
        )}
      </VStack>
    </Card>
  );
}

/** An amount typed by the cashier; a text the parser refuses leaves no amount, which blocks the payment. */
function AmountField({ label, cents, onChange, disabled, testId }: { label: string; cents: number | null; onChange: (cents: number | null) => void; disabled: boolean; testId: string }) {
  const [text, setText] = useState(cents === null ? '' : formatMoney(cents));
  const input = parseMoney(text);
  const type = (next: string) => {
    setText(next);
    const read = parseMoney(next);
    onChange(read.kind === 'amount' ? read.cents : null);
  };
  return <MoneyField label={label} value={text} onChange={type} input={input} disabled={disabled} size="sm" testId={testId} />;
}

const SELLER_TEXT_FIELDS: readonly SellerField[] = ['full_name', 'address_line', 'postal_code', 'city', 'country_code', 'id_document_number', 'birth_place'];
const SELLER_DAY_FIELDS: readonly SellerField[] = ['id_document_issued_on', 'birth_date'];

interface SellerFormProps {
  seller: TradeInSeller;
  /** The ticket's customer, who is most often the seller. */
  customerName: string | null;
  required: ReadonlySet<SellerField>;
  locked: boolean;
  outcomeUnknown: boolean;
}

function SellerForm({ seller, customerName, required, locked, outcomeUnknown }: SellerFormProps) {
  const { t } = useTranslation();
  const label = (field: SellerField) => (required.has(field) ? t('caisse.trade_in.required', { label: t(`caisse.trade_in.seller_${field}`) }) : t(`caisse.trade_in.seller_${field}`));
  const documents = ID_DOCUMENT_KINDS.map((kind) => ({ value: kind, label: t(`caisse.trade_in.id_documents.${kind}`) }));
  const kinds = (['private', 'business'] as const).map((kind) => ({ value: kind, label: t(`caisse.trade_in.seller_kind_${kind}`), disabled: locked }));
  const text = (field: SellerField, type: 'text' | 'date' = 'text') => (
    <Field key={field} label={label(field)}>
      <TextInput
        type={type}
        value={seller[field]}
        onChange={(value) => tradeInActions.editSeller({ [field]: field === 'country_code' ? value.toUpperCase() : value })}
        disabled={locked}
        size="sm"
        testId={`trade-in-seller-${field}`}
      />
    </Field>
  );
  return (
    <Card className="tv-trade-in__seller" testId="trade-in-seller">
      <VStack gap="xs">
        <Text weight="semibold">{t('caisse.trade_in.seller_title')}</Text>
        {outcomeUnknown && <Callout tone="info" testId="trade-in-seller-locked">{t('caisse.trade_in.seller_locked')}</Callout>}
        <Segmented options={kinds} value={seller.seller_kind} onChange={(seller_kind) => tradeInActions.editSeller({ seller_kind })} size="sm" />
        {customerName !== null && (
          <Field label={t('caisse.trade_in.seller_same_as_customer', { name: customerName })} width="md">
            <Switch
              checked={seller.same_as_customer}
              onChange={(same) => tradeInActions.editSeller(same ? { same_as_customer: true, full_name: seller.full_name || customerName } : { same_as_customer: false })}
              disabled={locked}
              testId="trade-in-seller-same"
            />
          </Field>
        )}
        <div className="tv-trade-in__grid">
          {SELLER_TEXT_FIELDS.slice(0, 5).map((field) => text(field))}
          <Field label={label('id_document_kind')}>
            <Select
              options={documents}
              value={seller.id_document_kind === '' ? null : (seller.id_document_kind as (typeof ID_DOCUMENT_KINDS)[number])}
              onChange={(id_document_kind) => tradeInActions.editSeller({ id_document_kind })}
              disabled={locked}
              size="sm"
              testId="trade-in-seller-id_document_kind"
            />
          </Field>
          {text('id_document_number')}
          {SELLER_DAY_FIELDS.map((field) => text(field, 'date'))}
          {text('birth_place')}
        </div>
      </VStack>
    </Card>
  );
}

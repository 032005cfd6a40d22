import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { businessDayOf, PROMO_CODE_NAME_MAX, promoCodeStatus, type PromoCodeFilter, type PromoCodeStatus } from '@tarvo/caisse-core';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Badge, Button, Callout, Card, Field, HStack, Segmented, Spinner, Text, TextInput, VStack, type BadgeTone } from '../components';
import { formatMoney, MoneyField, parseMoney, shopTimeZone } from '../money';
import { queryKey } from '../services/query-keys.ts';
import { useSession } from '../services/session.service.ts';
import { claimsOf } from '../services/token-claims.ts';
import { useSaveBlock } from '../settings/page-save';
import { useNavigation } from '../shell/navigation-state';
import { dayInFigures } from '../i18n/dates.ts';
import { DayField } from '../stock/DayField';
import { createPromoCode, fetchPromoCodes, fetchPromoUsage, setPromoCodeArchived, USAGE_PAGE_SIZE, type PromoCode } from './promo-codes.api.ts';
import { blankPromoDraft, creationFailureKey, readPromoDraft, typedName, type DraftField, type PromoDraft } from './promo-draft.ts';
import { promoDiscountText } from './promo-text.ts';
import './promo.css';

const STATUS_TONE: Readonly<Record<PromoCodeStatus, BadgeTone>> = { active: 'success', upcoming: 'info', expired: 'neutral', exhausted: 'warning', archived: 'neutral' };
const FILTERS: readonly PromoCodeFilter[] = ['active', 'archived', 'all'];

const shopToday = () => businessDayOf(new Date(), shopTimeZone());

function useShop() {
  const { token } = useSession();
  return { token, shop: claimsOf(token).establishmentId ?? null };
}

/** The shop's promo codes: created, archived and unarchived here, never edited; each with its usage. */
export function PromoSection() {
  const { t } = useTranslation();
  const { route } = useNavigation();
  const { token, shop } = useShop();
  const [filter, setFilter] = useState<PromoCodeFilter>('active');
  const codes = useQuery({ queryKey: queryKey('promoCodes', token, shop, filter), enabled: shop !== null, queryFn: () => fetchPromoCodes(shop!, filter) });
  // The address opens the form or a code's usage; from then on the page keeps its own state, as a
  // navigation away from an unsaved form would wait on the leave guard.
  const [creating, setCreating] = useState(route.creating === true);
  const [openedId, setOpenedId] = useState(typeof route.promoCodeId === 'string' ? route.promoCodeId : null);
  const today = shopToday();

  return (
    <VStack gap="md">
      <Callout tone="info" testId="promo-immutable">
        {t('promo.immutable_note')}
      </Callout>
      {creating ? (
        <CreateCard
          onDone={(created) => {
            setCreating(false);
            if (created) setOpenedId(created.id);
          }}
        />
      ) : (
        <HStack justify="space-between" wrap>
          <Segmented
            label={t('promo.filter_label')}
            size="sm"
            value={filter}
            onChange={setFilter}
            options={FILTERS.map((value) => ({ value, label: t(`promo.filter_${value}`), testId: `promo-filter-${value}` }))}
          />
          <Button size="sm" onClick={() => setCreating(true)} testId="promo-new">
            {t('promo.new')}
          </Button>
        </HStack>
      )}
      {codes.isPending && <Spinner />}
      {codes.isError && <Callout tone="warning">{t('promo.load_failed')}</Callout>}
      {codes.data?.length === 0 && <Text tone="muted">{t('promo.empty')}</Text>}
      {codes.data?.map((code) => (
        <CodeCard key={code.id} code={code} today={today} opened={code.id === openedId} onToggle={() => setOpenedId(code.id === openedId ? null : code.id)} />
      ))}
    </VStack>
  );
}

function useRefreshCodes() {
  const client = useQueryClient();
  const { token } = useShop();
  return () => {
    void client.invalidateQueries({ queryKey: queryKey('promoCodes', token) });
    void client.invalidateQueries({ queryKey: queryKey('availablePromoCodes', token) });
  };
}

function CodeCard({ code, today, opened, onToggle }: { code: PromoCode; today: string; opened: boolean; onToggle: () => void }) {
  const { t, i18n } = useTranslation();
  const { shop } = useShop();
  const refresh = useRefreshCodes();
  const archive = useMutation({ mutationFn: () => setPromoCodeArchived(shop!, code.id, code.archived_at === null), onSuccess: refresh });
  const status = promoCodeStatus(code, today);
  const conditions = [
    t('promo.valid_between', { from: dayInFigures(code.valid_from, i18n.language), until: dayInFigures(code.valid_until, i18n.language) }),
    code.min_cart_cents !== null ? t('promo.min_cart', { amount: formatMoney(code.min_cart_cents) }) : null,
    code.max_uses !== null ? t('promo.uses_of', { count: code.uses_count, max: code.max_uses }) : t('promo.uses', { count: code.uses_count }),
  ].filter((text) => text !== null);
  return (
    <Card testId={`promo-code-${code.code}`}>
      <VStack gap="sm">
        <HStack justify="space-between" wrap>
          <HStack gap="sm">
            <Text weight="bold" mono>
              {code.code}
            </Text>
            <Text>{promoDiscountText(code)}</Text>
            <Badge tone={STATUS_TONE[status]} testId="promo-status">
              {t(`promo.status_${status}`)}
            </Badge>
          </HStack>
          <HStack gap="sm">
            <Button variant="link" size="sm" onClick={onToggle} testId="promo-usage-toggle">
              {opened ? t('promo.usage_hide') : t('promo.usage_show')}
            </Button>
            <Button variant="outline" size="sm" disabled={archive.isPending} onClick={() => archive.mutate()} testId={code.archived_at === null ? 'promo-archive' : 'promo-unarchive'}>
              {code.archived_at === null ? t('promo.archive') : t('promo.unarchive')}
            </Button>
          </HStack>
        </HStack>
        {code.description && <Text tone="muted">{code.description}</Text>}
        <Text size="caption" tone="muted">
          {conditions.join(' · ')}
        </Text>
        {archive.isError && <Callout tone="warning">{t('promo.archive_failed')}</Callout>}
        {opened && <UsageList code={code} />}
      </VStack>
    </Card>
  );
}

function UsageList({ code }: { code: PromoCode }) {
  const { t, i18n } = useTranslation();
  const { token, shop } = useShop();
  const [page, setPage] = useState(0);
  const usage = useQuery({ queryKey: queryKey('promoCodeUsage', token, shop, code.id, page), enabled: shop !== null, queryFn: () => fetchPromoUsage(shop!, code.id, page) });
  if (usage.isPending) return <Spinner />;
  if (usage.isError) return <Callout tone="warning">{t('promo.load_failed')}</Callout>;
  const { items, total, period_discount_cents: discount } = usage.data;
  const pages = Math.max(1, Math.ceil(total / USAGE_PAGE_SIZE));
  return (
    <VStack gap="xs" className="tv-promo__usage">
      <span data-testid="promo-usage-summary">
        <Text size="caption" weight="semibold">
          {t('promo.usage_summary', { count: total, amount: formatMoney(discount) })}
        </Text>
      </span>
      {items.map((item) => (
        <div key={item.sale_id} className="tv-promo__usage-row" data-testid="promo-usage-row">
          <Text size="caption">{new Date(item.date).toLocaleString(i18n.language, { dateStyle: 'short', timeStyle: 'short' })}</Text>
          <Text size="caption" mono>
            {item.document}
          </Text>
          <Text size="caption">{item.operator}</Text>
          <Text size="caption">−{formatMoney(item.amount_cents)}</Text>
        </div>
      ))}
      {pages > 1 && (
        <HStack gap="sm">
          <Button variant="ghost" size="sm" disabled={page === 0} onClick={() => setPage(page - 1)} testId="promo-usage-previous">
            {t('promo.usage_previous')}
          </Button>
          <Text size="caption">{t('promo.usage_page', { page: page + 1, pages })}</Text>
          <Button variant="ghost" size="sm" disabled={page + 1 >= pages} onClick={() => setPage(page + 1)} testId="promo-usage-next">
            {t('promo.usage_next')}
          </Button>
        </HStack>
      )}
    </VStack>
  );
}

const FAULT_KEYS: Readonly<Record<DraftField, string>> = {
  code: 'promo.fault_code',
  value: 'promo.fault_value',
  minCart: 'promo.fault_min_cart',
  maxUses: 'promo.fault_max_uses',
  validUntil: 'promo.fault_valid_until',
};

/** A new code: saved with the page's save bar, or given up with it. */
function CreateCard({ onDone }: { onDone: (created: PromoCode | null) => void }) {
  const { t } = useTranslation();
  const { shop } = useShop();
  const refresh = useRefreshCodes();
  const [draft, setDraft] = useState<PromoDraft>(() => blankPromoDraft(shopToday()));
  const [failure, setFailure] = useState<string | null>(null);
  const [shown, setShown] = useState(false);
  const reading = readPromoDraft(draft);
  const faults = new Set(reading.ok ? [] : reading.faults);
  const fault = (field: DraftField) => (shown && faults.has(field) ? t(FAULT_KEYS[field]) : undefined);
  const edit = (change: Partial<PromoDraft>) => setDraft({ ...draft, ...change });

  const save = async () => {
    if (!reading.ok) {
      setShown(true);
      return false;
    }
    try {
      const created = await createPromoCode(shop!, reading.body);
      refresh();
      onDone(created);
      return true;
    } catch (error) {
      setFailure(creationFailureKey(error instanceof Error ? error.message : ''));
      return false;
    }
  };
  useSaveBlock('promo-create', 0, { dirty: true, blocked: false, save, discard: () => onDone(null), reveal: () => setShown(true) });

  return (
    <Card testId="promo-create">
      <VStack gap="sm">
        <Text weight="semibold">{t('promo.new')}</Text>
        <Field label={t('promo.field_code')} hint={t('promo.field_code_hint')} error={fault('code')}>
          <TextInput value={draft.code} onChange={(text) => setDraft(typedName(draft, text))} maxLength={PROMO_CODE_NAME_MAX} autoFocus testId="promo-code-name" />
        </Field>
        <Field label={t('promo.field_description')}>
          <TextInput value={draft.description} onChange={(description) => edit({ description })} maxLength={200} testId="promo-description" />
        </Field>
        <Segmented
          label={t('promo.field_kind')}
          size="sm"
          value={draft.kind}
          onChange={(kind) => edit({ kind, value: '' })}
          options={[
            { value: 'percent', label: t('promo.kind_percent'), testId: 'promo-kind-percent' },
            { value: 'amount', label: t('promo.kind_amount'), testId: 'promo-kind-amount' },
          ]}
        />
        <HStack gap="sm" wrap align="flex-start">
          {draft.kind === 'percent' ? (
            <Field label={t('promo.field_percent')} error={fault('value')}>
              <TextInput value={draft.value} onChange={(value) => edit({ value })} inputMode="decimal" testId="promo-value" />
            </Field>
          ) : (
            <MoneyField label={t('promo.field_amount')} value={draft.value} onChange={(value) => edit({ value })} input={parseMoney(draft.value)} error={fault('value')} testId="promo-value" />
          )}
          <MoneyField label={t('promo.field_min_cart')} value={draft.minCart} onChange={(minCart) => edit({ minCart })} input={parseMoney(draft.minCart)} error={fault('minCart')} testId="promo-min-cart" />
          <Field label={t('promo.field_max_uses')} hint={t('promo.field_max_uses_hint')} error={fault('maxUses')}>
            <TextInput value={draft.maxUses} onChange={(maxUses) => edit({ maxUses })} inputMode="numeric" testId="promo-max-uses" />
          </Field>
        </HStack>
        <HStack gap="sm" wrap align="flex-start">
          <Field label={t('promo.field_valid_from')}>
            <DayField value={draft.validFrom} onChange={(validFrom) => edit({ validFrom })} testId="promo-valid-from" />
          </Field>
          <Field label={t('promo.field_valid_until')} error={fault('validUntil')}>
            <DayField value={draft.validUntil} onChange={(validUntil) => edit({ validUntil })} testId="promo-valid-until" />
          </Field>
        </HStack>
        {failure && (
          <Callout tone="warning" testId="promo-create-failed">
            {t(failure)}
          </Callout>
        )}
      </VStack>
    </Card>
  );
}

import { manualReasonOf, type ImpactedRecords, type MovementDirection, type ReasonGroup, type StockMovementReason } from '@tarvo/caisse-core';
import { useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Drawer, Field, NumericInput, RadioCards, Segmented, Select, Text, TextInput, VStack, pushToast } from '../components';
import { useCatalogue } from '../catalogue/products.api.ts';
import { activeCurrency, formatMoney, formatMoneyWithoutSymbol } from '../money';
import {
  adjustableArticles, currentArticle, directionFor, initialForm, movementBody, needsRentalCheck, opensTracking, readQuantity, reasonOfGroup, reasonStep,
  rentalCheck, saveBlockers, scanArticle, stockAfter, withArticle, withDirection, type AdjustForm, type RentalCheck,
} from './adjust.logic.ts';
import { fetchRentalBookings, recordMovement, useDatedLots, useRefreshAfterMovement } from './stock.api.ts';
import { accountText } from './reason-texts.ts';
import { refusalText } from '../errors/refusal-text.ts';
import { adjustRefusalRows } from './stock-errors.ts';
import { CustomerChoiceField } from '../customers/picker/CustomerChoiceField';

interface StockAdjustDrawerProps {
  open: boolean;
  onClose: () => void;
  /** Opened from an article: the article is fixed. */
  fixedProductId?: string | null;
  initialDirection?: MovementDirection;
}

/** Records a manual movement: article, direction, reason, quantity and what the reason requires. */
export function StockAdjustDrawer({ open, onClose, fixedProductId = null, initialDirection = 'in' }: StockAdjustDrawerProps) {
  const { t } = useTranslation();
  const catalogue = useCatalogue();
  const products = useMemo(() => catalogue.data ?? [], [catalogue.data]);
  const lines = useMemo(() => adjustableArticles(products, fixedProductId), [products, fixedProductId]);
  const fixedLine = fixedProductId && lines.length === 1 ? lines[0]! : null;
  const [form, setForm] = useState<AdjustForm>(() => initialForm(fixedLine, initialDirection));
  const [group, setGroup] = useState<ReasonGroup | null>(null);
  const [scan, setScan] = useState('');
  const [scanNotice, setScanNotice] = useState<string | null>(null);
  const [refusal, setRefusal] = useState<string | null>(null);
  const [impacted, setImpacted] = useState<ImpactedRecords | null>(null);
  const [rental, setRental] = useState<RentalCheck | null>(null);
  const saving = useRef(false);
  const [busy, setBusy] = useState(false);
  // Once a save was asked for, what is still missing is said at its field.
  const [tried, setTried] = useState(false);
  const refresh = useRefreshAfterMovement();
  const currency = activeCurrency();

  const article = currentArticle(lines, form.article) ?? fixedLine;
  const current = { ...form, article, direction: directionFor(article, form.direction) };
  const quantity = readQuantity(current.quantityText);
  const after = stockAfter(article, current.direction, quantity);
  const blockers = saveBlockers(current, currency);
  const requirement = current.reason ? manualReasonOf(current.reason) : null;
  const lots = useDatedLots(article?.productId ?? null, article?.variantId ?? null, open && current.direction === 'out' && article?.hasExpiry === true);
  const step = reasonStep(current.direction);
  const reasonMissing = tried && blockers.includes('no_reason') ? t('stock_adjust.reason_required') : undefined;
  const startsTracking = opensTracking(article);

  const update = (patch: Partial<AdjustForm>) => {
    setRefusal(null);
    setForm((previous) => ({ ...previous, article, ...patch }));
  };
  const chooseDirection = (direction: MovementDirection) => {
    setGroup(null);
    setForm((previous) => withDirection({ ...previous, article }, direction));
  };
  // A given value starts at the article's price.
  const chooseReason = (reason: StockMovementReason | null) => {
    const prefill = reason && manualReasonOf(reason)?.requires === 'beneficiary_and_value' && !current.givenValueText && article?.priceCents != null;
    update({ reason, ...(prefill ? { givenValueText: formatMoneyWithoutSymbol(article!.priceCents!) } : {}) });
  };
  const chooseGroup = (next: ReasonGroup) => {
    setGroup(next);
    chooseReason(reasonOfGroup(current.direction, next));
  };
  const shownGroup = group ?? (current.reason ? manualReasonOf(current.reason)!.group : null);
  const groupReasons = step.kind === 'groups' ? (step.groups.find((entry) => entry.group === shownGroup)?.reasons ?? []) : [];
  const reset = () => {
    setTried(false);
    setForm(initialForm(fixedLine, initialDirection));
    setGroup(null);
    setRental(null);
  };

  const onScan = () => {
    const outcome = scanArticle(products, lines, scan);
    setScan('');
    if (outcome.kind === 'found') {
      setScanNotice(null);
      setForm((previous) => withArticle(previous, outcome.article));
    } else {
      setScanNotice(t(outcome.kind === 'archived' ? 'stock_movement.scan_archived' : 'stock_movement.scan_unknown'));
    }
  };

  async function save(confirmedRental = false) {
    if (blockers.length > 0) setTried(true);
    if (saving.current || blockers.length > 0) return;
    if (!confirmedRental && needsRentalCheck(article, current.direction)) {
      const reply = await fetchRentalBookings(article!.productId).catch(() => null);
      const check = rentalCheck(reply, article!, after ?? 0);
      if (check.kind !== 'clear') {
        setRental(check);
        return;
      }
    }
    saving.current = true;
    setBusy(true);
    setRental(null);
    try {
      const recorded = await recordMovement(movementBody(current, currency));
      await refresh();
      pushToast({ message: t('stock_adjust.saved'), tone: 'positive' });
      if (recorded.impacted_quotes.length > 0 || recorded.impacted_repairs.length > 0) setImpacted(recorded);
      else reset();
    } catch (error) {
      setRefusal(refusalText(adjustRefusalRows, error, t, 'stock_adjust.error_generic'));
    } finally {
      saving.current = false;
      setBusy(false);
    }
  }

  const reasonOptions = (reasons: readonly { reason: StockMovementReason }[]) =>
    reasons.map(({ reason }) => ({
      value: reason,
      label: t(`stock_exit.reasons.${reason}`),
      hint: accountText(reason, t) ?? undefined,
      testId: `reason-${reason}`,
    }));

  const footer = (
    <Button onClick={() => void save()} disabled={busy} softDisabled={blockers.length > 0} fullWidth testId="stock-adjust-save">
      {t(startsTracking ? 'stock_adjust.save_start' : 'stock_adjust.save')}
    </Button>
  );

  return (
    <Drawer open={open} onClose={onClose} width="md" title={t(startsTracking ? 'stock_adjust.title_start' : 'stock_adjust.title')} footer={footer} showClose testId="stock-adjust">
      <VStack gap="md">
        {!fixedLine && (
          <>
            <Field label={t('stock_adjust.scan')} error={scanNotice ?? undefined}>
              <TextInput value={scan} onChange={setScan} onEnter={onScan} placeholder={t('stock_adjust.scan_placeholder')} testId="stock-adjust-scan" />
            </Field>
            <Field label={t('stock_adjust.article')}>
              <Select
                options={lines.map((line) => ({ value: line.key, label: line.label }))}
                value={article?.key ?? null}
                onChange={(key) => setForm((previous) => withArticle(previous, lines.find((line) => line.key === key) ?? null))}
                placeholder={t('stock_adjust.article_placeholder')}
                emptyText={t('stock_adjust.no_articles')}
                testId="stock-adjust-article"
              />
            </Field>
          </>
        )}
        {fixedLine && <Text weight="semibold">{fixedLine.label}</Text>}
        {article && (
          <Text tone="muted" size="caption">
            {article.stock === null ? t('stock_adjust.not_counted') : t('stock_adjust.current_stock', { count: article.stock })}
          </Text>
        )}
        {article?.tracksUnits && <Callout tone="warning">{t('stock_adjust.tracked_units_unavailable')}</Callout>}

        {!startsTracking && (
          <Field label={t('stock_adjust.direction')} composite>
            <Segmented
              options={[
                { value: 'in', label: t('stock_adjust.direction_in'), testId: 'direction-in' },
                { value: 'out', label: t('stock_adjust.direction_out'), testId: 'direction-out' },
              ]}
              value={current.direction}
              onChange={chooseDirection}
              fullWidth
            />
          </Field>
        )}

        {step.kind === 'groups' ? (
          <>
            <Field label={t('stock_adjust.group')} composite error={shownGroup === null ? reasonMissing : undefined}>
              <RadioCards
                options={step.groups.map((entry) => ({ value: entry.group, label: t(`stock_exit.groups.${entry.group}`), testId: `group-${entry.group}` }))}
                value={shownGroup}
                onChange={chooseGroup}
                columns={3}
              />
            </Field>
            {groupReasons.length > 1 && (
              <Field label={t('stock_adjust.reason')} composite error={reasonMissing}>
                <RadioCards options={reasonOptions(groupReasons)} value={current.reason} onChange={chooseReason} />
              </Field>
            )}
          </>
        ) : (
          <Field label={t('stock_adjust.reason')} composite error={reasonMissing}>
            <RadioCards options={reasonOptions(step.reasons)} value={current.reason} onChange={chooseReason} />
          </Field>
        )}
        {requirement?.note && <Text tone="muted" size="caption">{t(`stock_exit.note_${requirement.note}`)}</Text>}

        <Field
          label={t(startsTracking ? 'stock_adjust.starting_stock' : 'stock_adjust.quantity')}
          error={blockers.includes('insufficient') ? t('stock_adjust.insufficient', { stock: article?.stock ?? 0 }) : undefined}
          width="sm"
        >
          <NumericInput value={current.quantityText} onChange={(quantityText) => update({ quantityText })} decimals={0} min={0} steppers testId="stock-adjust-quantity" />
        </Field>
        {after !== null && !blockers.includes('insufficient') && (
          <Text tone="muted" size="caption">{t('stock_adjust.stock_after', { count: after })}</Text>
        )}

        {current.reason === 'purchase_receipt' && (
          <Field
            label={t('stock_adjust.unit_cost')}
            hint={article?.purchasePriceCents != null ? t('stock_adjust.unit_cost_hint', { price: formatMoney(article.purchasePriceCents) }) : undefined}
            error={blockers.includes('unit_cost') ? t('stock_adjust.amount_unreadable') : undefined}
            width="sm"
          >
            <TextInput value={current.unitCostText} onChange={(unitCostText) => update({ unitCostText })} inputMode="decimal" testId="stock-adjust-unit-cost" />
          </Field>
        )}
        {requirement?.requires === 'beneficiary_and_value' && (
          <>
            <CustomerChoiceField
              label={t('customer_form.beneficiary')}
              customerId={current.beneficiaryId}
              onChange={(beneficiaryId) => update({ beneficiaryId })}
              testId="stock-adjust-beneficiary"
              error={tried && blockers.includes('beneficiary') ? t('customer_form.beneficiary_required') : undefined}
            />
            <Field label={t('stock_adjust.given_value')} error={blockers.includes('given_value') ? t('stock_adjust.given_value_required') : undefined} width="sm">
              <TextInput
                value={current.givenValueText}
                onChange={(givenValueText) => update({ givenValueText })}
                inputMode="decimal"
                testId="stock-adjust-given-value"
              />
            </Field>
          </>
        )}
        {current.direction === 'out' && article?.hasExpiry && (lots.data?.length ?? 0) > 0 && (
          <Field label={t('stock_adjust.carton')}>
            <Select
              options={lots.data!.map((lot) => ({ value: lot.date, label: t('stock_adjust.carton_option', { date: lot.date, count: lot.count }) }))}
              value={current.bestBefore}
              onChange={(bestBefore) => update({ bestBefore })}
              placeholder={t('stock_adjust.carton_placeholder')}
            />
          </Field>
        )}
        <Field
          label={t('stock_adjust.comment')}
          error={blockers.includes('comment') && (tried || current.comment.length > 0) ? t('stock_adjust.comment_required') : undefined}
          hint={requirement?.requires === 'comment' ? t('stock_adjust.comment_required') : undefined}
        >
          <TextInput value={current.comment} onChange={(comment) => update({ comment })} maxLength={1000} testId="stock-adjust-comment" />
        </Field>

        {rental?.kind === 'confirm' && (
          <Callout tone="warning" action={<Button size="sm" variant="outline" onClick={() => void save(true)}>{t('stock_adjust.rental_confirm')}</Button>}>
            {rental.size ? t('stock_adjust.rental_booked_size', { size: rental.size, count: rental.booked }) : t('stock_adjust.rental_booked', { count: rental.booked })}
          </Callout>
        )}
        {rental?.kind === 'unverified' && (
          <Callout tone="warning" action={<Button size="sm" variant="outline" onClick={() => void save(true)}>{t('stock_adjust.rental_confirm')}</Button>} testId="stock-adjust-rental-unverified">
            {t('stock_adjust.rental_unverified')}
          </Callout>
        )}
        {refusal && <Callout tone="error" testId="stock-adjust-refusal">{refusal}</Callout>}
        {impacted && (
          <Callout tone="warning" testId="stock-adjust-impacted" action={<Button size="sm" variant="outline" onClick={() => { setImpacted(null); reset(); }}>{t('stock_adjust.impacted_done')}</Button>}>
            <VStack gap="xs">
              <Text weight="semibold">{t('stock_adjust.impacted_title')}</Text>
              {impacted.impacted_quotes.map((quote) => <Text key={quote.quote_id}>{t('stock_adjust.impacted_quote', { number: quote.number, count: quote.quantity })}</Text>)}
              {impacted.impacted_repairs.map((repair) => <Text key={repair.work_order_id}>{t('stock_adjust.impacted_repair', { number: repair.number, count: repair.quantity })}</Text>)}
            </VStack>
          </Callout>
        )}
      </VStack>
    </Drawer>
  );
}

import { useQuery } from '@tanstack/react-query';
import type { ProductRecord, ProductVariantRecord } from '@tarvo/caisse-core';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Dialog, Spinner, Text, TextInput } from '../../components';
import { fetchProduct, pathPart, useCatalogue } from '../../catalogue/products.api.ts';
import { formatMoney } from '../../money';
import { useRulePricing } from '../../pricing/use-rule-pricing.ts';
import { queryKey } from '../../services/query-keys.ts';
import { callService } from '../../services/remote-call.ts';
import { useSession } from '../../services/session.service.ts';
import { lookupBarcode } from '../scan/scan-codes.ts';
import { SCAN_THROUGH_ATTRIBUTE } from '../scan/scan-reader.ts';
import { takesLines } from '../ticket/cart.ts';
import type { TicketCustomerRecord } from '../ticket/ticket-state.ts';
import { useTillTicket } from '../ticket/till-ticket.ts';
import { ARTICLE_REFRESH_MS, isArticleCode, ruleEndOf, searchArticles, stockGrid, type Availability, type GridRow, type PriceCheckShown } from './price-check.logic.ts';

/** A business day (`YYYY-MM-DD`) in the reader's language, the same day wherever the till stands. */
const dayText = (day: string, language: string) =>
  new Intl.DateTimeFormat(language, { day: 'numeric', month: 'long', year: 'numeric', timeZone: 'UTC' }).format(new Date(`${day}T00:00:00Z`));

interface PriceCheckProps {
  /** The latest code scanned while the dialog is open; the serial tells a repeated scan apart. */
  scan: { code: string; serial: number } | null;
  customer: TicketCustomerRecord | null;
  onAdd: (product: ProductRecord, variant: ProductVariantRecord | null) => boolean;
  onClose: () => void;
}

/** Price, sizes and stock of an article in every shop, without touching the ticket unless asked. */
export function PriceCheckDialog({ scan, customer, onAdd, onClose }: PriceCheckProps) {
  const { t } = useTranslation();
  const [shown, setShown] = useState<PriceCheckShown>({ kind: 'empty' });
  const [typed, setTyped] = useState('');
  const catalogue = useCatalogue().data ?? [];
  const latest = useRef(0);

  const resolve = async (code: string, fromSearch: boolean) => {
    const ticket = ++latest.current;
    const found = await lookupBarcode(code);
    if (ticket !== latest.current) return;
    if (found.kind === 'found') setShown({ kind: 'article', productId: found.product.id, variantId: found.variant?.id ?? null });
    else if (found.kind === 'unknown') setShown({ kind: 'unknown', code, fromSearch });
    else setShown({ kind: 'failed', code });
  };
  useEffect(() => {
    if (scan) void resolve(scan.code, false);
  }, [scan]);

  const matches = searchArticles(catalogue, typed);
  return (
    <Dialog open onClose={onClose} width={720} title={t('price_check.title')} subtitle={t('price_check.subtitle')} testId="price-check">
      <TextInput
        value={typed}
        onChange={setTyped}
        onEnter={() => {
          const code = typed.trim();
          if (code === '' || (matches.length > 0 && !isArticleCode(catalogue, code))) return;
          setTyped('');
          void resolve(code, !isArticleCode(catalogue, code));
        }}
        placeholder={t('price_check.search_placeholder')}
        aria-label={t('price_check.search_placeholder')}
        testId="price-check-search"
        {...{ [SCAN_THROUGH_ATTRIBUTE]: '' }}
      />
      {matches.length > 0 && (
        <ul className="tv-price-check__matches" data-testid="price-check-matches">
          {matches.map((article) => (
            <li key={article.id}>
              <Button
                variant="ghost"
                onClick={() => {
                  setTyped('');
                  setShown({ kind: 'article', productId: article.id, variantId: null });
                }}
              >
                {article.name}
              </Button>
            </li>
          ))}
        </ul>
      )}
      {shown.kind === 'empty' && <Text>{t('price_check.empty')}</Text>}
      {shown.kind === 'unknown' && (
        <Callout tone="warning" testId="price-check-unknown">
          <Text>{t('price_check.unknown', { code: shown.code })}</Text>
          <Text>{t('price_check.unknown_detail')}</Text>
        </Callout>
      )}
      {shown.kind === 'failed' && (
        <Callout tone="error" testId="price-check-failed">
          {t('price_check.lookup_failed', { code: shown.code })}
        </Callout>
      )}
      {shown.kind === 'article' && <ArticleView key={`${shown.productId}:${shown.variantId ?? ''}`} shown={shown} customer={customer} onAdd={onAdd} />}
    </Dialog>
  );
}

function ArticleView({ shown, customer, onAdd }: { shown: Extract<PriceCheckShown, { kind: 'article' }>; customer: TicketCustomerRecord | null; onAdd: PriceCheckProps['onAdd'] }) {
  const { t, i18n } = useTranslation();
  const { token } = useSession();
  const { ticket } = useTillTicket();
  const { rulebook, priceTicket } = useRulePricing();
  const [variantId, setVariantId] = useState<string | null>(shown.variantId);
  const [refused, setRefused] = useState(false);
  // Read fresh while shown, never kept once the dialog closes.
  const article = useQuery({
    queryKey: queryKey('productDetail', token, 'price-check', shown.productId),
    queryFn: () => fetchProduct(shown.productId),
    refetchInterval: ARTICLE_REFRESH_MS,
    gcTime: 0,
  });
  const availability = useQuery({
    queryKey: queryKey('productAvailability', token, shown.productId),
    queryFn: () => callService<Availability>(`/products/${pathPart(shown.productId)}/availability`),
    staleTime: 0,
    gcTime: 0,
    retry: false,
  });

  if (article.isPending) return <Spinner />;
  if (!article.data) return <Callout tone="error">{t('price_check.article_failed')}</Callout>;
  const product = article.data;
  const variant = product.variants.find((entry) => entry.id === variantId) ?? null;
  const needsSize = product.variants.length > 0 && !variant;
  const catalogueCents = variant?.price_cents ?? product.price_cents;
  const ruled = catalogueCents === null ? null : priceTicket([{ product, variant, quantity: 1, unit_ttc_cents: catalogueCents, priceOrigin: 'catalogue' as const }], customer ? { id: customer.id, customerGroupId: customer.customer_group_id ?? null, anonymized: customer.anonymized === true } : null)[0]!;
  const rule = ruled?.rulePrice ?? null;
  const ruleEnd = rule ? ruleEndOf(rulebook, rule.versionId) : null;
  const grid = stockGrid(product, availability.data ?? null);
  const additionsBarred = !takesLines(ticket);

  return (
    <div className="tv-price-check__article" data-testid="price-check-article">
      <Text>{product.name}</Text>
      <div className="tv-price-check__price">
        <Text>{catalogueCents === null ? t('ticket.no_price') : formatMoney(catalogueCents)}</Text>
        {rule && ruled?.unit_ttc_cents !== null && ruled?.unit_ttc_cents !== undefined && (
          <div data-testid="price-check-rule">
            <Text>
              {customer ? t('price_check.rule_for_customer', { customer: customer.name }) : t('price_check.rule_for_all')} {formatMoney(ruled.unit_ttc_cents)}
            </Text>
            {ruleEnd && <Text>{t('price_check.rule_until', { rule: rule.label, date: dayText(ruleEnd, i18n.language) })}</Text>}
          </div>
        )}
      </div>
      {product.variants.length > 0 && (
        <div className="tv-price-check__sizes" data-testid="price-check-sizes">
          {needsSize && <Text>{t('price_check.choose_size')}</Text>}
          {product.variants.map((entry) => (
            <Button key={entry.id} variant={entry.id === variantId ? 'primary' : 'outline'} size="sm" pressed={entry.id === variantId} onClick={() => setVariantId(entry.id)}>
              {entry.label}
              {!entry.for_sale && ` (${t('price_check.not_for_sale')})`}
            </Button>
          ))}
        </div>
      )}
      {availability.isError && <Callout tone="warning">{t('price_check.availability_failed')}</Callout>}
      <StockTable columns={grid.columns.map((column) => column.label ?? '')} rows={grid.rows} />
      {refused && <Callout tone="warning">{t('price_check.add_refused')}</Callout>}
      <Button
        disabled={additionsBarred || needsSize || (variant !== null && !variant.for_sale)}
        onClick={() => setRefused(!onAdd(product, variant))}
        testId="price-check-add"
      >
        {t('price_check.add')}
      </Button>
    </div>
  );
}

function rowLabel(row: GridRow, t: (key: string, options?: Record<string, unknown>) => string, language: string): string {
  switch (row.kind) {
    case 'here':
      return t('price_check.row_here');
    case 'shop':
    case 'shop_total':
    case 'shop_not_carried':
      return row.name;
    case 'incoming':
      return t('price_check.row_incoming', { date: dayText(row.day, language) });
    case 'incoming_later':
      return t('price_check.row_later');
    case 'incoming_undated':
      return t('price_check.row_undated');
  }
}

function StockTable({ columns, rows }: { columns: readonly string[]; rows: readonly GridRow[] }) {
  const { t, i18n } = useTranslation();
  const span = columns.length;
  return (
    <table className="tv-price-check__grid" data-testid="price-check-grid">
      <thead>
        <tr>
          <th />
          {columns.map((label, index) => (
            <th key={index}>{label}</th>
          ))}
        </tr>
      </thead>
      <tbody>
        {rows.map((row, index) => (
          <tr key={index} data-row={row.kind}>
            <th scope="row">{rowLabel(row, t, i18n.language)}</th>
            {row.kind === 'here' &&
              row.cells.map((cell, at) => (
                <td key={at}>
                  {cell.sellable ?? '—'}
                  {cell.reserved > 0 && ` ${t('price_check.reserved', { quantity: cell.reserved })}`}
                </td>
              ))}
            {(row.kind === 'shop' || row.kind === 'incoming' || row.kind === 'incoming_later' || row.kind === 'incoming_undated') &&
              row.cells.map((cell, at) => <td key={at}>{cell}</td>)}
            {row.kind === 'shop_total' && <td colSpan={span}>{t('price_check.shop_total', { quantity: row.total })}</td>}
            {row.kind === 'shop_not_carried' && <td colSpan={span}>{t('price_check.not_carried')}</td>}
          </tr>
        ))}
      </tbody>
    </table>
  );
}

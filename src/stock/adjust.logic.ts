import {
  manualReasonOf, manualReasonsFor, parseMoneyInput, reasonFitsDirection, reasonGroups,
  type CurrencyCode, type ManualReason, type MovementDirection, type ProductRecord, type ReasonGroup, type StockMovementInput, type StockMovementReason,
} from '@tarvo/caisse-core';

/** One line of the article picker: an article without sizes, or one size of it. */
export interface AdjustableArticle {
  key: string;
  productId: string;
  variantId: string | null;
  label: string;
  barcodes: string[];
  /** Null: not counted yet. */
  stock: number | null;
  archived: boolean;
  tracksUnits: boolean;
  hasExpiry: boolean;
  forRental: boolean;
  priceCents: number | null;
  purchasePriceCents: number | null;
}

const frenchOrder = new Intl.Collator('fr', { sensitivity: 'base', numeric: true });

/** Non-system goods, one line per size, by label in French order; archived ones only when fixed. */
export function adjustableArticles(products: readonly ProductRecord[], fixedProductId: string | null = null): AdjustableArticle[] {
  const lines = products
    .filter((product) => product.type === 'consumable' && !product.is_system)
    .filter((product) => !product.archived_at || product.id === fixedProductId)
    .filter((product) => fixedProductId === null || product.id === fixedProductId)
    .flatMap((product): AdjustableArticle[] => {
      const shared = {
        productId: product.id,
        archived: product.archived_at !== null,
        tracksUnits: product.tracks_units,
        hasExpiry: product.expiry_kind !== null,
        forRental: product.for_rental,
        purchasePriceCents: product.purchase_price_cents,
      };
      if (product.variants.length === 0) {
        return [{ ...shared, key: product.id, variantId: null, label: product.name, barcodes: product.barcode ? [product.barcode] : [], stock: product.stock_qty, priceCents: product.price_cents }];
      }
      return product.variants.map((variant) => ({
        ...shared,
        key: `${product.id}:${variant.id}`,
        variantId: variant.id,
        label: `${product.name} - ${variant.label}`,
        barcodes: variant.barcode ? [variant.barcode] : [],
        stock: variant.stock_qty,
        priceCents: variant.price_cents ?? product.price_cents,
      }));
    });
  return lines.sort((a, b) => frenchOrder.compare(a.label, b.label));
}

export type ScanOutcome = { kind: 'found'; article: AdjustableArticle } | { kind: 'archived' } | { kind: 'unknown' };

/** The line a scanned code names; an archived article is refused rather than silently skipped. */
export function scanArticle(products: readonly ProductRecord[], lines: readonly AdjustableArticle[], code: string): ScanOutcome {
  const wanted = code.trim();
  if (!wanted) return { kind: 'unknown' };
  const line = lines.find((candidate) => candidate.barcodes.includes(wanted));
  if (line && !line.archived) return { kind: 'found', article: line };
  const archived = products.some((product) => product.archived_at && (product.barcode === wanted || product.variants.some((variant) => variant.barcode === wanted)));
  if (archived || line) return { kind: 'archived' };
  return { kind: 'unknown' };
}

/** An uncounted article can only start being counted: its movement is an entry. */
export const directionFor = (article: AdjustableArticle | null, chosen: MovementDirection): MovementDirection =>
  article && article.stock === null ? 'in' : chosen;

export const opensTracking = (article: AdjustableArticle | null) => article !== null && article.stock === null;

export type ReasonStep = { kind: 'cards'; reasons: ManualReason[] } | { kind: 'groups'; groups: { group: ReasonGroup; reasons: ManualReason[] }[] };

/** More than four reasons: the group first, then the reason within it. */
export function reasonStep(direction: MovementDirection): ReasonStep {
  const reasons = manualReasonsFor(direction);
  if (reasons.length <= 4) return { kind: 'cards', reasons };
  const groups = reasonGroups
    .map((group) => ({ group, reasons: reasons.filter((reason) => reason.group === group) }))
    .filter((entry) => entry.reasons.length > 0);
  return { kind: 'groups', groups };
}

/** A group with a single reason picks it at once. */
export function reasonOfGroup(direction: MovementDirection, group: ReasonGroup): StockMovementReason | null {
  const reasons = manualReasonsFor(direction).filter((reason) => reason.group === group);
  return reasons.length === 1 ? reasons[0]!.reason : null;
}

/** A typed whole number; anything negative or unreadable counts as 0. */
export function readQuantity(text: string): number {
  const trimmed = text.trim();
  if (!/^\d+$/.test(trimmed)) return 0;
  const value = Number(trimmed);
  return Number.isSafeInteger(value) ? value : 0;
}

export function stockAfter(article: AdjustableArticle | null, direction: MovementDirection, quantity: number): number | null {
  if (!article) return null;
  if (article.stock === null) return quantity;
  return direction === 'in' ? article.stock + quantity : article.stock - quantity;
}

export interface AdjustForm {
  article: AdjustableArticle | null;
  direction: MovementDirection;
  reason: StockMovementReason | null;
  quantityText: string;
  unitCostText: string;
  beneficiaryId: string | null;
  givenValueText: string;
  comment: string;
  bestBefore: string | null;
}

export const initialForm = (article: AdjustableArticle | null = null, direction: MovementDirection = 'in'): AdjustForm => ({
  article,
  direction,
  reason: null,
  quantityText: '1',
  unitCostText: '',
  beneficiaryId: null,
  givenValueText: '',
  comment: '',
  bestBefore: null,
});

/**
 * The chosen article as the catalogue reads now: its stock moves while the form is open. One that
 * left the catalogue stays as it was chosen, for the service to refuse.
 */
export const currentArticle = (lines: readonly AdjustableArticle[], chosen: AdjustableArticle | null): AdjustableArticle | null =>
  chosen && (lines.find((line) => line.key === chosen.key) ?? chosen);

/** Changing direction (or article) keeps the reason only when it still fits. */
export function withDirection(form: AdjustForm, chosen: MovementDirection): AdjustForm {
  const direction = directionFor(form.article, chosen);
  const reason = form.reason && reasonFitsDirection(form.reason, direction) ? form.reason : null;
  return { ...form, direction, reason, bestBefore: direction === 'out' ? form.bestBefore : null };
}

export function withArticle(form: AdjustForm, article: AdjustableArticle | null): AdjustForm {
  return withDirection({ ...form, article, bestBefore: null }, form.direction);
}

export type SaveBlocker =
  | 'no_article' | 'no_reason' | 'no_quantity' | 'insufficient' | 'tracked_units'
  | 'beneficiary' | 'given_value' | 'comment' | 'unit_cost';

const amountOf = (text: string, currency: CurrencyCode) => parseMoneyInput(text, currency);

/** Everything that keeps the form from saving, first the most basic. */
export function saveBlockers(form: AdjustForm, currency: CurrencyCode): SaveBlocker[] {
  const blockers: SaveBlocker[] = [];
  if (!form.article) blockers.push('no_article');
  // Units followed one by one move through their own unit rows, which this form does not hold.
  else if (form.article.tracksUnits) blockers.push('tracked_units');
  if (!form.reason) blockers.push('no_reason');
  const quantity = readQuantity(form.quantityText);
  if (quantity <= 0) blockers.push('no_quantity');
  const after = stockAfter(form.article, form.direction, quantity);
  if (after !== null && after < 0) blockers.push('insufficient');
  const requires = form.reason ? manualReasonOf(form.reason)?.requires : null;
  if (requires === 'beneficiary_and_value') {
    if (!form.beneficiaryId) blockers.push('beneficiary');
    const value = amountOf(form.givenValueText, currency);
    if (value.kind !== 'amount' || value.cents <= 0) blockers.push('given_value');
  }
  if (requires === 'comment' && form.comment.trim() === '') blockers.push('comment');
  if (form.reason === 'purchase_receipt' && amountOf(form.unitCostText, currency).kind === 'refused') blockers.push('unit_cost');
  return blockers;
}

/** The body of the movement; call only when nothing blocks the save. */
export function movementBody(form: AdjustForm, currency: CurrencyCode): StockMovementInput {
  const article = form.article!;
  const quantity = readQuantity(form.quantityText);
  const body: StockMovementInput = {
    product_id: article.productId,
    variant_id: article.variantId,
    quantity_delta: form.direction === 'in' ? quantity : -quantity,
    reason: form.reason!,
    comment: form.comment.trim() || null,
  };
  if (opensTracking(article)) body.open_tracking = true;
  const cost = amountOf(form.unitCostText, currency);
  if (form.reason === 'purchase_receipt' && cost.kind === 'amount') body.unit_cost_cents = cost.cents;
  if (manualReasonOf(form.reason!)?.requires === 'beneficiary_and_value') {
    body.beneficiary_customer_id = form.beneficiaryId!;
    const value = amountOf(form.givenValueText, currency);
    if (value.kind === 'amount') body.given_unit_value_ttc_cents = value.cents;
  }
  if (form.direction === 'out' && form.bestBefore) body.best_before = form.bestBefore;
  return body;
}

export interface RentalBookingsReply {
  status: string;
  article?: number;
  sizes?: { variant_id: string; label?: string; booked: number }[];
}

export type RentalCheck = { kind: 'clear' } | { kind: 'confirm'; size: string | null; booked: number } | { kind: 'unverified' };

/**
 * Lowering the stock of a rented article: its bookings must still fit. A reply that is not `ok`
 * cannot vouch for them, so the person is warned instead of the movement passing unseen.
 */
export function rentalCheck(reply: RentalBookingsReply | null, article: AdjustableArticle, newStock: number): RentalCheck {
  if (!reply || reply.status !== 'ok') return { kind: 'unverified' };
  if (article.variantId) {
    const size = reply.sizes?.find((entry) => entry.variant_id === article.variantId);
    return size && size.booked > newStock ? { kind: 'confirm', size: size.label ?? article.label, booked: size.booked } : { kind: 'clear' };
  }
  const booked = reply.article ?? 0;
  return booked > newStock ? { kind: 'confirm', size: null, booked } : { kind: 'clear' };
}

/** Whether the rental check applies: lowering the counted stock of an article offered for rent, not unit-tracked. */
export const needsRentalCheck = (article: AdjustableArticle | null, direction: MovementDirection) =>
  article !== null && article.forRental && !article.tracksUnits && article.stock !== null && direction === 'out';

import { checkManualDiscount } from '@tarvo/caisse-core';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Badge, Button, Callout, Dialog, DialogActions, Field, HStack, Text, TextInput, VStack } from '../components';
import { usePermissions } from '../permissions/use-permissions.ts';
import { activeCurrency, formatMoney, formatMoneyWithoutSymbol, MoneyField, parseMoney } from '../money';
import { ticketLocked } from './payment/sale-submission.ts';
import { useTillSubmission } from './payment/submission-store.ts';
import { DiscountEntry } from './DiscountEntry';
import {
  ceilingBlocks,
  ceilingRefusalText,
  discountRefusalText,
  draftOf,
  readDraft,
  UNREADABLE_DISCOUNT,
  type DiscountDraft,
  type RefusalText,
} from './ticket/discount-entry.ts';
import { discountEditable, editLine, editPack, priceEditable, readUnitPrice, type EditTarget } from './ticket/line-edit.ts';
import { discountOf, type PricedTicket } from './ticket/ticket-lines.ts';
import { defaultLineName, lineIdentity, type PercentOrAmountDiscount, type TicketState } from './ticket/ticket-state.ts';
import { tillTicket, useTillTicket } from './ticket/till-ticket.ts';
import { usePricedTicket } from './use-priced-ticket.ts';

/** The discount a draft puts on the ticket: an unreadable text leaves the one already there. */
function draftDiscount(draft: DiscountDraft, current: PercentOrAmountDiscount | null | undefined): { discount: PercentOrAmountDiscount | null; refusal: RefusalText | null } {
  const reading = readDraft(draft);
  if (reading.kind === 'empty') return { discount: null, refusal: null };
  if (reading.kind === 'unreadable') return { discount: current ?? null, refusal: UNREADABLE_DISCOUNT };
  return { discount: reading.discount, refusal: null };
}

interface EditorProps {
  target: EditTarget;
  onClose: () => void;
}

/** The editor of a ticket line (label, unit price, discount) or of a pack's discount; it closes when its line leaves the ticket. */
export function LineEditor({ target, onClose }: EditorProps) {
  const { ticket } = useTillTicket();
  const current = usePricedTicket(ticket);
  const index = target.kind === 'line' ? current.lines.findIndex((line) => !line.packGroup && lineIdentity(line) === target.identity) : -1;
  const gone = target.kind === 'line' ? index < 0 : !ticket.packs.some((pack) => pack.key === target.key);
  // A line that left the ticket meanwhile takes its editor with it, so it never comes back on a later scan.
  useEffect(() => {
    if (gone) onClose();
  }, [gone]);
  if (gone) return null;
  if (target.kind === 'line') return <CartLineEditor ticket={ticket} current={current} index={index} onClose={onClose} />;
  return <PackDiscountEditor ticket={ticket} current={current} packKey={target.key} onClose={onClose} />;
}

interface PartProps {
  ticket: TicketState;
  current: PricedTicket;
  onClose: () => void;
}

function useEditLock() {
  return ticketLocked(useTillSubmission());
}

function CartLineEditor({ ticket, current, index, onClose }: PartProps & { index: number }) {
  const { t } = useTranslation();
  const locked = useEditLock();
  // The line as priced now: its rule price, when a rule set it, is the price the cashier sees.
  const shown = current.lines[index]!;
  const identity = lineIdentity(shown);
  const defaultName = defaultLineName(shown.product, shown.variant);
  const canPrice = priceEditable(ticket, shown);
  const canDiscount = discountEditable(ticket, shown, usePermissions().discount);
  const [label, setLabel] = useState(shown.customLabel ?? '');
  const [priceText, setPriceText] = useState(shown.unit_ttc_cents === null ? '' : formatMoneyWithoutSymbol(shown.unit_ttc_cents));
  const [draft, setDraft] = useState(draftOf(shown.lineDiscount));

  const priceInput = parseMoney(priceText);
  const price = canPrice ? readUnitPrice(priceInput, shown.unit_ttc_cents) : ({ ok: true, cents: null } as const);
  const typed = draftDiscount(draft, shown.lineDiscount);
  const edit = {
    label,
    shownUnitCents: shown.unit_ttc_cents,
    unitCents: price.ok ? price.cents : null,
    discount: canDiscount ? typed.discount : (shown.lineDiscount ?? null),
  };
  const edited = editLine(ticket, identity, edit);
  const preview = usePricedTicket(edited);
  const previewIndex = preview.lines.findIndex((line) => !line.packGroup && lineIdentity(line) === identity);
  const lineCheck = preview.pricing.lineDiscountChecks[previewIndex] ?? null;
  const ceilingBlocked = ceilingBlocks(current.pricing.ceilingCheck, preview.pricing.ceilingCheck);
  const blocked = !price.ok || typed.refusal !== null || lineCheck?.ok === false || ceilingBlocked;
  // A price typed below the catalogue's counts against the ceiling as a discount does: say so at the
  // price, once, when the price is what changed.
  const priceCeilingRefusal = price.ok && edit.unitCents !== null && edit.unitCents !== shown.unit_ttc_cents && ceilingBlocked ? ceilingRefusalText(preview.pricing.ceilingCheck) : null;
  const discountRefusal =
    typed.refusal ?? (lineCheck ? discountRefusalText(lineCheck, 'line') : null) ?? (priceCeilingRefusal ? null : ceilingRefusalText(preview.pricing.ceilingCheck));
  const previewLine = preview.pricing.priced.lines[previewIndex];
  // A refused discount is not taken: the engine would clamp it, the line would read as if it were.
  const takenOff = lineCheck?.ok === false ? 0 : (previewLine?.lineDiscountCents ?? 0);

  const apply = () => {
    if (blocked || locked) return;
    tillTicket.replaceTicket(editLine(tillTicket.getState().ticket, identity, edit));
    onClose();
  };

  return (
    <Dialog
      open
      onClose={onClose}
      title={t('ticket.edit_title', { name: defaultName })}
      testId="line-editor"
      footer={<DialogActions cancelLabel={t('ticket.edit_cancel')} onCancel={onClose} confirmLabel={t('ticket.edit_apply')} onConfirm={apply} confirmDisabled={blocked || locked} confirmTestId="line-editor-apply" />}
    >
      <VStack gap="md">
        {locked && <Callout tone="warning" testId="line-editor-locked">{t('ticket.edit_locked')}</Callout>}
        <Field label={t('ticket.edit_label')} hint={t('ticket.edit_label_hint', { name: defaultName })}>
          <TextInput value={label} onChange={setLabel} onEnter={apply} placeholder={defaultName} disabled={locked} testId="line-editor-label" />
        </Field>
        {canPrice ? (
          <MoneyField
            label={t('ticket.edit_price')}
            hint={shown.rulePrice ? t('ticket.edit_price_rule_hint', { rule: shown.rulePrice.label }) : undefined}
            value={priceText}
            onChange={setPriceText}
            input={priceInput}
            error={!price.ok ? t(price.key) : priceCeilingRefusal ? t(priceCeilingRefusal.key, priceCeilingRefusal.values) : null}
            onEnter={apply}
            disabled={locked}
            testId="line-editor-price"
          />
        ) : (
          (shown.giftCard || shown.soldApart) && <Text tone="muted">{t(shown.giftCard ? 'ticket.edit_price_gift_card' : 'ticket.edit_price_unit')}</Text>
        )}
        {canDiscount && (
          <VStack gap="xs">
            <DiscountEntry label={t('ticket.edit_discount')} draft={draft} onChange={setDraft} refusal={discountRefusal} onEnter={apply} disabled={locked} testId="line-discount" />
            <RemoveDiscount draft={draft} onDraft={setDraft} locked={locked} />
          </VStack>
        )}
        {previewLine && (
          <HStack justify="space-between" className="tv-line-editor__total">
            <Text>{t('ticket.edit_line_total', { quantity: shown.quantity })}</Text>
            <HStack gap="sm">
              {takenOff > 0 && <Badge tone="brand">−{formatMoney(takenOff)}</Badge>}
              <span className="tv-till__amount tv-line-editor__amount" data-testid="line-editor-total">
                {formatMoney(previewLine.grossTtcCents - takenOff)}
              </span>
            </HStack>
          </HStack>
        )}
      </VStack>
    </Dialog>
  );
}

/** A pack takes a discount as one line; its components keep the prices the pack gives them. */
function PackDiscountEditor({ ticket, current, packKey, onClose }: PartProps & { packKey: string }) {
  const { t } = useTranslation();
  const locked = useEditLock();
  const pack = ticket.packs.find((entry) => entry.key === packKey)!;
  const [draft, setDraft] = useState(draftOf(pack.lineDiscount));
  const typed = draftDiscount(draft, pack.lineDiscount);
  const edited = editPack(ticket, packKey, typed.discount);
  const preview = usePricedTicket(edited);
  // The pack pricer's own check, on what its components sell for less their eco parts.
  const lines = current.packs.get(packKey)?.lines ?? [];
  const base = lines.reduce((sum, line) => sum + ((line.unit_ttc_cents ?? 0) - line.product.eco_part_ttc_cents) * line.quantity, 0);
  const check = typed.discount ? checkManualDiscount(discountOf(typed.discount)!, base, { kind: 'none' }, activeCurrency()) : null;
  const refusal = typed.refusal ?? (check ? discountRefusalText(check, 'line') : null) ?? ceilingRefusalText(preview.pricing.ceilingCheck);
  const blocked = typed.refusal !== null || check?.ok === false || ceilingBlocks(current.pricing.ceilingCheck, preview.pricing.ceilingCheck);

  const apply = () => {
    if (blocked || locked) return;
    tillTicket.replaceTicket(editPack(tillTicket.getState().ticket, packKey, typed.discount));
    onClose();
  };

  return (
    <Dialog
      open
      onClose={onClose}
      title={t('ticket.edit_pack_title', { name: pack.product.name })}
      testId="line-editor"
      footer={<DialogActions cancelLabel={t('ticket.edit_cancel')} onCancel={onClose} confirmLabel={t('ticket.edit_apply')} onConfirm={apply} confirmDisabled={blocked || locked} confirmTestId="line-editor-apply" />}
    >
      <VStack gap="md">
        {locked && <Callout tone="warning" testId="line-editor-locked">{t('ticket.edit_locked')}</Callout>}
        <DiscountEntry label={t('ticket.edit_pack_discount')} draft={draft} onChange={setDraft} refusal={refusal} onEnter={apply} disabled={locked} testId="line-discount" />
        <RemoveDiscount draft={draft} onDraft={setDraft} locked={locked} />
      </VStack>
    </Dialog>
  );
}

/** Empties the entry: applied, the line (or pack) goes back to its price. */
function RemoveDiscount({ draft, onDraft, locked }: { draft: DiscountDraft; onDraft: (draft: DiscountDraft) => void; locked: boolean }) {
  const { t } = useTranslation();
  if (draft.text === '') return null;
  return (
    <div>
      <Button variant="link" size="sm" tone="negative" disabled={locked} onClick={() => onDraft({ ...draft, text: '' })} testId="line-discount-remove">
        {t('ticket.discount_remove')}
      </Button>
    </div>
  );
}

/**
 * The slip handed over with a gift card, laid out by the till itself and printed straight to
 * the printer; its PDF comes from the service.
 */
import { useQueryClient } from '@tanstack/react-query';
import { documentContextOf, giftCardSlipLayout, legalIdentityOf, paperFor, type PrintRow } from '@tarvo/caisse-core';
import { storedTraining } from '../../services/stored-identity.ts';
import { sessionState } from '../../services/session.service.ts';
import { canPrintDirectly, printRows, problemKindOf, type PrintProblemKind } from '../dispatch.ts';
import { printerSettings, usePrinterSettings, type PrinterSettings } from '../printer-settings.ts';
import { fetchShopIdentity, shopCurrency, type ShopIdentity } from '../shop-identity.ts';
import { createFlowState, useFlow } from './flow-state.ts';
import { giftCardPdf } from './print-calls.ts';
import { savedDocument } from './receipt-print.ts';

export interface GiftCardForSlip {
  id: string;
  code: string;
  amount_cents: number;
  /** None for a card that never expires: such a card has no slip. */
  expires_at: string | null;
}

export type SlipFailureKind = PrintProblemKind | 'unreadable';

export interface GiftCardSlipState {
  busyCardId: string | null;
  printed: ReadonlySet<string>;
  failure: { cardId: string; kind: SlipFailureKind } | null;
}

/** The slip's rows; null when the shop's details or the card's expiry are missing. */
export function giftCardSlipRows(identity: ShopIdentity, card: GiftCardForSlip, sale: { receiptNumber: string; occurredAt: string }, columns: number): PrintRow[] | null {
  const { company, establishmentLegal, localeSettings } = identity;
  if ((!company && !establishmentLegal) || !card.expires_at) return null;
  const training = storedTraining();
  const context = documentContextOf({
    legalCountryCode: establishmentLegal?.legal_country_code,
    documentLocale: localeSettings?.locale,
    timezone: localeSettings?.timezone,
    currency: shopCurrency(),
    training: training ? { supervisorName: training.supervisorName } : null,
  });
  const legal = legalIdentityOf(company, establishmentLegal, { documentLocale: context.locale });
  return giftCardSlipLayout(
    {
      context,
      legal,
      has_logo: false,
      phone: establishmentLegal?.phone ?? null,
      card: { code: card.code, amount_cents: card.amount_cents, expires_at: card.expires_at },
      receipt_number: sale.receiptNumber,
      occurred_at: sale.occurredAt,
    },
    paperFor(columns),
  );
}

export interface GiftCardSlipParts {
  settings: () => PrinterSettings;
  identity: () => Promise<ShopIdentity>;
  print: (rows: readonly PrintRow[], settings: PrinterSettings) => Promise<void>;
}

export function createGiftCardSlipPrinter(sale: { receiptNumber: string; occurredAt: string }, parts: GiftCardSlipParts) {
  const state = createFlowState<GiftCardSlipState>({ busyCardId: null, printed: new Set(), failure: null });

  async function print(card: GiftCardForSlip): Promise<void> {
    if (state.get().busyCardId !== null) return;
    state.set({ busyCardId: card.id, failure: null });
    try {
      const settings = parts.settings();
      const rows = giftCardSlipRows(await parts.identity(), card, sale, settings.columns);
      if (!rows) {
        state.set({ failure: { cardId: card.id, kind: 'unreadable' } });
        return;
      }
      await parts.print(rows, settings);
      state.set({ printed: new Set([...state.get().printed, card.id]) });
    } catch (error) {
      state.set({ failure: { cardId: card.id, kind: problemKindOf(error) } });
    } finally {
      state.set({ busyCardId: null });
    }
  }
  return { state, print };
}

/** The label of a card's print action, and the line under it. */
export function slipPrintTexts(state: GiftCardSlipState, cardId: string): { labelKey: string; statusKey: string | null } {
  const printed = state.printed.has(cardId);
  const labelKey =
    state.busyCardId === cardId ? 'caisse.gift_card_print_sending' : printed ? 'caisse.gift_card_print_again' : 'caisse.gift_card_print';
  const failure = state.failure?.cardId === cardId ? state.failure.kind : null;
  return { labelKey, statusKey: failure ? `caisse.gift_card_print_${failure}` : printed ? 'caisse.gift_card_print_sent' : null };
}

/** A gift card's PDF, saved as carte-cadeau- and the last four characters of its code. */
export const giftCardPdfName = (code: string) => `carte-cadeau-${code.slice(-4).toLowerCase()}.pdf`;

export async function downloadGiftCardPdf(code: string): Promise<boolean> {
  return savedDocument(await giftCardPdf(code), giftCardPdfName(code));
}

/** The slip printer of one screen (after a gift-card sale, or a card's record). */
export function useGiftCardSlipPrinter(sale: { receiptNumber: string; occurredAt: string }) {
  const client = useQueryClient();
  const flow = useFlow(() =>
    createGiftCardSlipPrinter(sale, {
      settings: printerSettings.get,
      identity: () => fetchShopIdentity(client, sessionState().token),
      print: (rows, settings) => printRows(rows, settings),
    }),
  );
  const [settings] = usePrinterSettings();
  const direct = canPrintDirectly(settings);
  return {
    ...flow.current,
    direct,
    print: flow.print,
    /** The card's print action: the slip when the till prints directly, else the card's PDF. */
    printOrDownload: (card: GiftCardForSlip) => (direct ? flow.print(card) : downloadGiftCardPdf(card.code).then(() => undefined)),
    texts: (cardId: string) => slipPrintTexts(flow.current, cardId),
  };
}

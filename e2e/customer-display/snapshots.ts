// Snapshots as a till would send them, for the display page's browser tests and screenshots.
import {
  DEFAULT_DISPLAY_SHOP_SETTINGS,
  type CartScreen,
  type DisplayLine,
  type DisplayScreen,
  type DoneScreen,
  type SnapshotMessage,
} from '../../src/customer-display/protocol/messages';

let seq = 1_800_000_000_000;

export function snapshotOf(screen: DisplayScreen, locale: string | null = 'fr'): SnapshotMessage {
  seq += 1;
  return {
    v: 1,
    type: 'snapshot',
    seq,
    snapshot: {
      shop: { name: 'Vélos Martin', logoUrl: null, settings: { ...DEFAULT_DISPLAY_SHOP_SETTINGS, reviewUrl: null } },
      money: { currency: 'EUR', locale, legalCountryCode: 'FR' },
      screen,
    },
  };
}

export const line = (index: number, label: string, netTtcCents: number, extra: Partial<DisplayLine> = {}): DisplayLine => ({
  key: `line-${index}`,
  label,
  role: 'article',
  quantity: 1,
  unitTtcCents: netTtcCents,
  grossTtcCents: netTtcCents,
  reductionCents: 0,
  netTtcCents,
  ...extra,
});

export const cartLines: DisplayLine[] = [
  line(0, 'VTT-électrique Rando 29-pouces', 189_900),
  line(1, 'Casque urbain', 5_100, { grossTtcCents: 6_000, reductionCents: 900, unitTtcCents: 6_000 }),
  line(2, 'Chambre à air 700x28', 1_398, { quantity: 2, unitTtcCents: 699, grossTtcCents: 1_398 }),
];

export const cartScreen: CartScreen = {
  type: 'cart',
  kind: 'sale',
  lines: cartLines,
  totals: { reductions: [], ecoPartCents: 250, subtotalCents: 196_398, totalTtcCents: 196_398 },
};

export const paymentScreen: DisplayScreen = {
  type: 'payment',
  kind: 'sale',
  lines: cartLines,
  totals: { reductions: [], ecoPartCents: 250, subtotalCents: 196_398, totalTtcCents: 196_398 },
  dueCents: 196_398,
  paidCents: 100_000,
  remainingCents: 96_398,
  changeCents: 0,
  receivedCents: 100_000,
  terminalPending: true,
  terminalPendingCents: 96_398,
  payments: [{ key: 'pay-0', method: 'cash', amountCents: 100_000, cardLast4: null }],
};

export const doneScreen = (offered: DoneScreen['receipt']['offered'], doneId = 'sale-T-42'): DisplayScreen => ({
  type: 'done',
  doneId,
  kind: 'sale',
  receiptNumber: 'T-42',
  totalTtcCents: 196_398,
  changeCents: 0,
  creditNote: null,
  receipt: { offered, mode: null, qrUrl: null, email: null, consentOffered: true },
});

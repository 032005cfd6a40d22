/** The sample sale the settings preview shows each of its tabs with. */
import type { DisplayShopSettings, DisplaySnapshot, ReceiptMode } from '../protocol';
import type { PreviewTab } from './display-custom.logic.ts';

export interface PreviewShop {
  name: string;
  logoUrl: string | null;
  money: DisplaySnapshot['money'];
}

/** The receipt modes a till offers with these switches, in the till's order. */
const offeredModes = (settings: DisplayShopSettings): ReceiptMode[] => [
  'none',
  'print',
  ...(settings.offerReceiptEmail ? (['email'] as const) : []),
  ...(settings.offerReceiptQr ? (['qr'] as const) : []),
];

export function previewSnapshot(tab: PreviewTab, settings: DisplayShopSettings, shop: PreviewShop): DisplaySnapshot {
  const base = { shop: { name: shop.name, logoUrl: shop.logoUrl, settings }, money: shop.money };
  if (tab === 'idle') return { ...base, screen: { type: 'idle' } };
  return {
    ...base,
    screen: {
      type: 'done',
      doneId: `sale-preview-${tab}`,
      kind: 'sale',
      receiptNumber: 'RCT-000128',
      totalTtcCents: 4_590,
      changeCents: 0,
      creditNote: null,
      receipt: {
        offered: tab === 'ticket' ? offeredModes(settings) : [],
        mode: tab === 'ticket' ? null : 'print',
        qrUrl: null,
        email: null,
        consentOffered: false,
      },
    },
  };
}

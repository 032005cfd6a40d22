import { createContext, useContext, type ReactNode } from 'react';
import { displayLocale, formatAmount, formatPercent, type CurrencyCode } from '@tarvo/caisse-core';
import type { DisplaySnapshot, DisplayToTillMessage } from '../protocol';
import { textPx, targetPx } from '../page/scaling';
import { displayTexts, type DisplayTexts } from '../texts';

/** What every screen draws with: texts, amounts and sizes in the customer's language and the window's scale. */
export interface DisplayKit {
  language: string;
  t: DisplayTexts;
  money(cents: number): string;
  percent(value: number): string;
  /** A size of the 1920 by 1080 frame, in pixels. */
  u(size: number): number;
  text(size: number): number;
  target(size: number, floor?: number): number;
  send(message: DisplayToTillMessage): void;
  setLanguage(language: string): void;
  /** The zoom control, in LAN mode only. */
  zoomControl: ReactNode;
}

const Kit = createContext<DisplayKit | null>(null);

export function useDisplayKit(): DisplayKit {
  const kit = useContext(Kit);
  if (!kit) throw new Error('a display screen outside its DisplayKitProvider');
  return kit;
}

export interface DisplayKitOptions {
  language: string;
  money: DisplaySnapshot['money'] | null;
  unit: number;
  zoom: number;
  send(message: DisplayToTillMessage): void;
  setLanguage(language: string): void;
  zoomControl?: ReactNode;
}

export function makeDisplayKit(options: DisplayKitOptions): DisplayKit {
  const { language, unit, zoom } = options;
  const currency = (options.money?.currency ?? 'EUR') as CurrencyCode;
  // Amounts as the till writes them: the shop's document locale, else the language in the shop's country.
  const locale = options.money?.locale ?? displayLocale(language, options.money?.legalCountryCode ?? null);
  return {
    language,
    t: displayTexts(language),
    money: (cents) => formatAmount(cents, currency, locale),
    percent: (value) => formatPercent(value, locale),
    u: (size) => size * unit,
    text: (size) => textPx(size, unit, zoom),
    target: (size, floor) => targetPx(size, unit, zoom, floor),
    send: options.send,
    setLanguage: options.setLanguage,
    zoomControl: options.zoomControl ?? null,
  };
}

export function DisplayKitProvider({ kit, children }: { kit: DisplayKit; children: ReactNode }) {
  return <Kit.Provider value={kit}>{children}</Kit.Provider>;
}

// A card's face and back as the shop designed them, on a page the size of a card (85.6 × 54 mm):
// its background image, its colour down the edge, its name (the shop's when none), its lines and
// the back's text. The card PDF and the batch sheet both draw cards this way.

import { groupStoredValueCode, type StoredValueKind } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { jpegImageOf } from '../documents/pdf/jpeg-image.ts';
import { rgbImageOf } from '../documents/pdf/png-image.ts';
import type { PdfPage, PlacedImage, TextRun } from '../documents/pdf/writer.ts';
import { cardDesignOf, DEFAULT_CARD_COLOR } from './card-design.ts';

const CARD_PAGE = { widthPt: 242.65, heightPt: 153.07 };
const EDGE_PT = 10;
const LEFT_PT = EDGE_PT + 8;

export interface CardLook {
  readonly name: string;
  readonly color: string;
  readonly lines: readonly string[];
  /** The back's own text, line by line; none for the shop's default words. */
  readonly verso: readonly string[] | null;
  readonly background: PlacedImage | null;
}

function backgroundOf(db: Db, establishmentId: string): PlacedImage | null {
  const row = db.prepare('SELECT background, background_type FROM gift_card_designs WHERE establishment_id = ? AND background IS NOT NULL').get(establishmentId) as
    | { background: Buffer; background_type: string }
    | undefined;
  if (!row) return null;
  const image = row.background_type === 'image/png' ? rgbImageOf(row.background) : jpegImageOf(row.background);
  // Stretched over the whole card, as a printed card's background is.
  return image ? { x: 0, y: 0, width: CARD_PAGE.widthPt, height: CARD_PAGE.heightPt, image } : null;
}

/**
 * The look of a shop's cards: a gift card wears the shop's gift-card design; a credit note, which
 * is no gift, only the shop's name and the default colour.
 */
export function cardLookOf(db: Db, establishmentId: string, kind: StoredValueKind): CardLook {
  const design = cardDesignOf(db, establishmentId);
  const { shop } = db.prepare('SELECT coalesce(commercial_name, name) AS shop FROM establishments WHERE id = ?').get(establishmentId) as { shop: string };
  if (kind === 'credit_note') return { name: shop, color: DEFAULT_CARD_COLOR, lines: [], verso: null, background: null };
  return {
    name: design.name ?? shop,
    color: design.color,
    lines: design.lines,
    verso: design.verso ? design.verso.split('\n') : null,
    background: design.has_background ? backgroundOf(db, establishmentId) : null,
  };
}

export interface CardFace {
  readonly title: string;
  readonly code: string;
  /** What the card is worth, written out; none for a printed card sold at any amount. */
  readonly amount: string | null;
  /** The last day it is taken, written out; none when it has no end yet. */
  readonly validUntil: string | null;
}

const edge = (look: CardLook) => ({ x: 0, y: 0, width: EDGE_PT, height: CARD_PAGE.heightPt, color: look.color });

export function cardFacePage(look: CardLook, face: CardFace): PdfPage {
  const runs: TextRun[] = [
    { x: LEFT_PT, y: 128, text: look.name, font: 'Helvetica-Bold', sizePt: 12 },
    { x: LEFT_PT, y: 110, text: face.title, font: 'Helvetica', sizePt: 10 },
    ...(face.amount ? [{ x: LEFT_PT, y: 88, text: face.amount, font: 'Helvetica-Bold' as const, sizePt: 16 }] : []),
    ...look.lines.map((text, index) => ({ x: LEFT_PT, y: 70 - index * 10, text, font: 'Helvetica' as const, sizePt: 8 })),
    { x: LEFT_PT, y: 24, text: groupStoredValueCode(face.code), font: 'Courier-Bold', sizePt: 12 },
    ...(face.validUntil ? [{ x: LEFT_PT, y: 10, text: face.validUntil, font: 'Helvetica' as const, sizePt: 7 }] : []),
  ];
  return { ...CARD_PAGE, runs, fills: [edge(look)], images: look.background ? [look.background] : [] };
}

export function cardBackPage(look: CardLook, defaultWords: string): PdfPage {
  const lines = look.verso ?? [defaultWords];
  return {
    ...CARD_PAGE,
    runs: lines.map((text, index) => ({ x: LEFT_PT, y: 120 - index * 12, text, font: 'Helvetica' as const, sizePt: 8 })).filter((run) => run.text.trim() !== ''),
    fills: [edge(look)],
  };
}

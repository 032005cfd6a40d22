import { describe, expect, it } from 'vitest';
import { documentContextOf } from './documentContext.ts';
import { giftCardDisplayCode, giftCardSlipLayout, type GiftCardSlipInput } from './giftCardSlip.ts';
import { paperFor } from './paper.ts';
import { CYCLES_DEMO, FRENCH_SHOP, paperLines, trainingShop } from './testing/receiptFixtures.ts';

const slip = (extra: Partial<GiftCardSlipInput> = {}): GiftCardSlipInput => ({
  context: FRENCH_SHOP,
  legal: CYCLES_DEMO,
  has_logo: true,
  phone: '04 78 00 00 00',
  card: { code: 'CC-7KQ2M9XA4PLE', amount_cents: 5000, expires_at: '2025-07-01T00:00:00+02:00' },
  receipt_number: 'RCT-000042',
  occurred_at: '2024-07-01T08:30:00Z',
  ...extra,
});

describe('giftCardSlipLayout', () => {
  it('lays out the slip of a card sold in Lyon', () => {
    expect(paperLines(giftCardSlipLayout(slip(), paperFor(32)))).toEqual([
      '[logo]',
      '  Cycles Démo [double]',
      '    12 rue de la République',
      '           69002 Lyon',
      '      Tél. 04 78 00 00 00',
      '--------------------------------',
      '  CARTE CADEAU [double]',
      '[blank]',
      '    50,00_€ [double]',
      '[blank]',
      '       CC-7KQ2-M9XA-4PLE [bold]',
      '[barcode CC-7KQ2M9XA4PLE "CC-7KQ2-M9XA-4PLE"]',
      '[blank]',
      "  Valable jusqu'au 30/06/2025",
      '   Utilisable dans toutes les',
      '    boutiques de Cycles Démo',
      '--------------------------------',
      'Date            01/07/2024 10:30',
      'Ticket n°             RCT-000042',
    ]);
  });

  // A card expiring at midnight was last valid the day before, in the shop's own time zone.
  it.each([
    ['midnight in Paris', 'Europe/Paris', '2025-07-01T00:00:00+02:00', '30/06/2025'],
    ['the same instant written in UTC', 'Europe/Paris', '2025-06-30T22:00:00Z', '30/06/2025'],
    ['midnight UTC, two in the morning in Paris', 'Europe/Paris', '2025-07-01T00:00:00Z', '01/07/2025'],
    ['midnight in Guadeloupe', 'America/Guadeloupe', '2025-07-01T00:00:00-04:00', '30/06/2025'],
  ])('prints the last valid day of a card expiring at %s', (_, timezone, expiresAt, day) => {
    const context = documentContextOf({ legalCountryCode: 'FR', documentLocale: 'fr', timezone, currency: 'EUR' });
    const lines = paperLines(giftCardSlipLayout(slip({ context, card: { code: 'CC-7KQ2M9XA4PLE', amount_cents: 5000, expires_at: expiresAt } }), paperFor(48)));
    expect(lines.map((row) => row.trim())).toContain(`Valable jusqu'au ${day}`);
  });

  it('leaves out what the card does not have, and draws no barcode it cannot encode', () => {
    const lines = paperLines(giftCardSlipLayout(slip({ legal: null, phone: null, card: { code: 'CADEAU-ÉTÉ', amount_cents: 2000, expires_at: null } }), paperFor(32)));
    expect(lines.some((row) => row.includes('Valable') || row.includes('Utilisable') || row.startsWith('[barcode'))).toBe(false);
    expect(lines).toContain('   CADEAU-ÉTÉ [double]');
  });

  it('marks a training slip and its receipt number', () => {
    const lines = paperLines(giftCardSlipLayout(slip({ context: trainingShop(null) }), paperFor(32)));
    expect(lines[0]).toBe('='.repeat(32));
    expect(lines.at(-1)).toBe('='.repeat(32));
    expect(lines).toContain('Ticket n°         ENT-RCT-000042');
  });

  it.each([
    ['CC-7KQ2M9XA4PLE', 'CC-7KQ2-M9XA-4PLE'],
    ['CC-7KQ2-M9XA-4PLE', 'CC-7KQ2-M9XA-4PLE'],
    ['CC-7KQ2M9XA', 'CC-7KQ2M9XA'],
    ['BON-2024-17', 'BON-2024-17'],
  ])('shows the code %s as %s', (code, shown) => {
    expect(giftCardDisplayCode(code)).toBe(shown);
  });
});

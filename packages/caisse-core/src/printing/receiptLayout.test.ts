import { describe, expect, it } from 'vitest';
import { vatSummaryOf } from '../vat/vatSummary.ts';
import { paperFor } from './paper.ts';
import { receiptLayout, type SaleReceiptRecord } from './receiptLayout.ts';
import { readReceiptScanCode } from './receiptScanCode.ts';
import { ReceiptRowBuilder } from './rowBuilder.ts';
import { FRENCH_SHOP, line, paperLines, saleRecord, trainingShop } from './testing/receiptFixtures.ts';
import { appendVatSummaryTable } from './vatSummaryTable.ts';

// A bike, a discounted pair of helmets, a pack of three lines, a used book at 5.5 %, a promo code
// and cash with change: most of what a receipt can hold.
const BUSY_SALE: SaleReceiptRecord = saleRecord({
  phone: '04 78 00 00 00',
  has_logo: true,
  lines: [
    line('Vélo de ville Alpha', 64900, 20, {
      variant_label: 'Taille M',
      price_rule_label: 'Soldes',
      list_unit_ttc_cents: 72900,
      reference_unit_ttc_cents: 69900,
      unit_identifiers: ['FN-2025-0001'],
    }),
    line('Casque urbain', 4500, 20, { quantity: 2, line_discount_cents: 900, line_discount_input: { type: 'percent', value: 10 } }),
    line('Antivol U', 3000, 20, { pack_key: 'p1' }),
    line('Révision', 2500, 20, { pack_key: 'p1' }),
    line('Antivol U', 3000, 20, { pack_key: 'p1' }),
    line('Livre vélo', 2000, 5.5, { condition: 'used' }),
  ],
  packs: [{ key: 'p1', name: 'Pack sécurité', quantity: 1 }],
  vat_breakdown: [
    { vat_rate: 20, net_ht_cents: 66292, net_vat_cents: 13258, net_ttc_cents: 79550 },
    { vat_rate: 5.5, net_ht_cents: 1848, net_vat_cents: 102, net_ttc_cents: 1950 },
  ],
  total_ht_cents: 68140,
  total_vat_cents: 13360,
  total_ttc_cents: 81500,
  gross_ttc_cents: 84400,
  adjustments: [{ kind: 'promo_code', label: 'BIENVENUE', amount_cents: 2000 }],
  payments: [{ label: 'Espèces', tendered_cents: 100000 }],
  change_cents: 18500,
  licence_number: 'TVC-000001',
});

describe('receiptLayout', () => {
  it('lays out a busy sale on 32 columns', () => {
    expect(paperLines(receiptLayout(BUSY_SALE, paperFor(32)))).toEqual([
      '[logo]',
      '  Cycles Démo [double]',
      '    12 rue de la République',
      '           69002 Lyon',
      '      Tél. 04 78 00 00 00',
      '--------------------------------',
      'Date            14/03/2025 10:05',
      'Ticket n°             RCT-000042',
      'Vendeur                    Lucie',
      '--------------------------------',
      'Vélo de ville Alpha B   649,00_€',
      '  - Taille M',
      '  Prix remisé -10,97_% (cat.',
      '  729,00_€)',
      '  Prix de référence : 699,00_€',
      '  (-7,15_%)',
      "  N° d'identification :",
      '  FN-2025-0001',
      'Casque urbain       B    90,00_€',
      '  2 x 45,00_€',
      '  Remise 10_%            -9,00_€',
      'Pack sécurité            85,00_€',
      '  2 × Antivol U     B',
      '  1 × Révision      B',
      'Livre vélo          A    20,00_€',
      '  Occasion',
      '--------------------------------',
      "Nombre d'articles              7",
      'Total avant remise      844,00_€',
      'Remises sur articles     -9,00_€',
      'Code promo BIENVENUE    -20,00_€',
      '================================',
      'TOTAL   815,00_€ [double]',
      '================================',
      'Espèces               1_000,00_€',
      'Rendu                   185,00_€',
      '[blank]',
      'VENTILATION TVA (EUR)',
      'Code   Taux     HT    TVA    TTC',
      'A     5,5_%  18,48   1,02  19,50',
      'B      20_% 662,92 132,58 795,50',
      'Total       681,40 133,60 815,00',
      '[blank]',
      '[barcode 296000001000004204 "RCT-000042"]',
      '--------------------------------',
      '       Cycles Démo - SAS',
      '      SIRET 12345678200017',
      '      RCS Lyon 123 456 782',
      '    12 rue de la République',
      '           69002 Lyon',
      '    Merci de votre visite !',
    ]);
  });

  it('lays out the same sale on 48 columns', () => {
    expect(paperLines(receiptLayout(BUSY_SALE, paperFor(48)))).toEqual([
      '[logo]',
      '      Cycles Démo [double]',
      '            12 rue de la République',
      '                   69002 Lyon',
      '              Tél. 04 78 00 00 00',
      '------------------------------------------------',
      'Date                            14/03/2025 10:05',
      'Ticket n°                             RCT-000042',
      'Vendeur                                    Lucie',
      '------------------------------------------------',
      'Vélo de ville Alpha - Taille M      B   649,00_€',
      '  Prix remisé -10,97_% (cat. 729,00_€)',
      '  Prix de référence : 699,00_€ (-7,15_%)',
      "  N° d'identification : FN-2025-0001",
      'Casque urbain                       B    90,00_€',
      '  2 x 45,00_€',
      '  Remise 10_%                            -9,00_€',
      'Pack sécurité                            85,00_€',
      '  2 × Antivol U                     B',
      '  1 × Révision                      B',
      'Livre vélo                          A    20,00_€',
      '  Occasion',
      '------------------------------------------------',
      "Nombre d'articles                              7",
      'Total avant remise                      844,00_€',
      'Remises sur articles                     -9,00_€',
      'Code promo BIENVENUE                    -20,00_€',
      '================================================',
      'TOTAL           815,00_€ [double]',
      '================================================',
      'Espèces                               1_000,00_€',
      'Rendu                                   185,00_€',
      '[blank]',
      'VENTILATION TVA (EUR)',
      'Code             Taux       HT      TVA      TTC',
      'A               5,5_%    18,48     1,02    19,50',
      'B                20_%   662,92   132,58   795,50',
      'Total                   681,40   133,60   815,00',
      '[blank]',
      '[barcode 296000001000004204 "RCT-000042"]',
      '------------------------------------------------',
      '               Cycles Démo - SAS',
      '              SIRET 12345678200017',
      '              RCS Lyon 123 456 782',
      '            12 rue de la République',
      '                   69002 Lyon',
      '            Merci de votre visite !',
    ]);
  });
});

/** The item rows of a receipt: between the second thin rule and the next one. */
function itemRows(rows: readonly string[]): string[] {
  const rules = rows.flatMap((row, index) => (/^-+$/.test(row) ? [index] : []));
  return rows.slice(rules[1]! + 1, rules[2]);
}

/** The VAT table: from its title to the blank row or rule after it. */
function vatTable(lines: readonly string[]): string[] {
  const start = lines.findIndex((row) => row.startsWith('VENTILATION TVA'));
  const end = lines.findIndex((row, index) => index > start && (row === '[blank]' || /^-+$/.test(row)));
  return lines.slice(start, end === -1 ? undefined : end);
}

describe('item columns', () => {
  // The name column is what the amounts leave: 48 − AW − 4.
  it.each([
    ['a 10-character amount widens the amount column to 10', 123456, ['Vélo électrique de randonnée Gamma A  1_234,56_€', '  Pro']],
    ['amounts of 9 characters or fewer keep it at 9', 99999, ['Vélo électrique de randonnée Gamma  A   999,99_€', '  Pro']],
  ])('%s', (_, cents, expected) => {
    const record = saleRecord({
      lines: [line('Vélo électrique de randonnée Gamma Pro', cents, 20)],
      vat_breakdown: [{ vat_rate: 20, net_ht_cents: 0, net_vat_cents: 0, net_ttc_cents: cents }],
      total_ttc_cents: cents,
    });
    expect(itemRows(paperLines(receiptLayout(record, paperFor(48))))).toEqual(expected);
  });

  it.each([
    ['rates get letters from the lowest', [], ['A', 'B', 'A']],
    ['an exempt row removes every letter', [{ vat_rate: 20, vat_treatment: 'export' as const, net_ht_cents: 100, net_vat_cents: 0, net_ttc_cents: 100 }], [' ', ' ', ' ']],
  ])('%s', (_, extraRows, letters) => {
    const record = saleRecord({
      lines: [line('Guide', 1000, 5.5), line('Pompe', 2000, 20), line('Carte', 500, 5.5)],
      vat_breakdown: [
        { vat_rate: 20, net_ht_cents: 1667, net_vat_cents: 333, net_ttc_cents: 2000 },
        { vat_rate: 5.5, net_ht_cents: 1422, net_vat_cents: 78, net_ttc_cents: 1500 },
        ...extraRows,
      ],
      total_ttc_cents: 3500,
    });
    expect(itemRows(paperLines(receiptLayout(record, paperFor(48)))).map((row) => row[36])).toEqual(letters);
  });

  it('merges a pack’s lines, prices one pack and sums its discounts', () => {
    const record = saleRecord({
      lines: [
        line('Pneu', 2000, 20, { pack_key: 'hiver', quantity: 2, line_discount_cents: 200 }),
        line('Pneu', 2000, 20, { pack_key: 'hiver', quantity: 2, line_discount_cents: 200, unit_identifiers: ['A1'] }),
        line('Pneu', 2000, 20, { pack_key: 'hiver', quantity: 1, condition: 'used', eco_part_ttc_cents: 50, unit_identifiers: ['B7'] }),
        line('Montage', 1500, 20, { pack_key: 'hiver', quantity: 2 }),
      ],
      packs: [{ key: 'hiver', name: 'Pack hiver', quantity: 2 }],
      total_ttc_cents: 13000,
    });
    expect(itemRows(paperLines(receiptLayout(record, paperFor(32))))).toEqual([
      'Pack hiver              130,00_€',
      '  2 x 65,00_€',
      '  4 × Pneu          A',
      '    N° d\'identification : A1',
      '  1 × Pneu          A',
      '    Occasion',
      '    dont éco-part. 0,50_€',
      '    N° d\'identification : B7',
      '  2 × Montage       A',
      '  Remise                 -4,00_€',
    ]);
  });

  it.each([
    ['a reduction from the list price, with the catalogue price', 8000, 10000, null, ['Prix remisé -20_% (cat. 100,00_€)']],
    ['the catalogue price is left out when it is the reference price', 8000, 10000, 10000, ['Prix remisé -20_%', 'Prix de référence : 100,00_€ (-20_%)']],
    ['a reduction below 0.01_% shows as an amount', 999950, 1000000, 1000000, ['Prix remisé -0,50_€', 'Prix de référence : 10_000,00_€']],
    ['a reference price above the price charged, list price unmoved', 9000, 9000, 9900, ['Prix de référence : 99,00_€ (-9,09_%)']],
    ['a list price below the price charged prints nothing', 9000, 8000, 9900, []],
  ])('price-rule details: %s', (_, charged, list, reference, expected) => {
    const record = saleRecord({
      lines: [line('Vélo', charged, 20, { price_rule_label: 'Promo', list_unit_ttc_cents: list, reference_unit_ttc_cents: reference })],
      total_ttc_cents: charged,
    });
    expect(itemRows(paperLines(receiptLayout(record, paperFor(48)))).slice(1).map((row) => row.trim())).toEqual(expected);
  });

  it('prints no price-rule detail without a rule label', () => {
    const record = saleRecord({ lines: [line('Vélo', 8000, 20, { list_unit_ttc_cents: 10000 })], total_ttc_cents: 8000 });
    expect(itemRows(paperLines(receiptLayout(record, paperFor(48))))).toHaveLength(1);
  });
});

describe('gift cards sold', () => {
  const giftCardAlone = saleRecord({
    lines: [line('Carte cadeau', 5000, 0, { stored_value: true })],
    vat_breakdown: [{ vat_rate: 0, net_ht_cents: 5000, net_vat_cents: 0, net_ttc_cents: 5000 }],
    total_ht_cents: 5000,
    total_vat_cents: 0,
    total_ttc_cents: 5000,
    payments: [{ label: 'Espèces', tendered_cents: 5000 }],
  });

  it('drop the emptied 0_% row, print the gift-card row and close the mentions with theirs', () => {
    const lines = paperLines(receiptLayout(giftCardAlone, paperFor(48)));
    expect(itemRows(lines)).toEqual(["Carte cadeau (bon d'achat                50,00_€", '  multi-usage)']);
    expect(vatTable(lines)).toEqual([
      'VENTILATION TVA (EUR)',
      'Code             Taux       HT      TVA      TTC',
      'Cartes cadeaux                             50,00',
      'Total                    50,00     0,00    50,00',
    ]);
    expect(lines.slice(-3).map((row) => row.trim())).toEqual([
      "Carte cadeau : bon d'achat multi-usage, vendu",
      'sans TVA ; la TVA est due lors de l\'utilisation',
      'de la carte.',
    ]);
  });
});

describe('training', () => {
  const BAND = [
    '================================================',
    '              SIMULATION - FACTICE [bold]',
    ' Entraînement - sous la responsabilité de Marc [bold]',
    '                     Dubois [bold]',
    '================================================',
  ];

  it('bands the receipt at the start, after the items and at the end, and marks every number', () => {
    const record = saleRecord({ ctx: trainingShop('Marc Dubois '), legal: null, licence_number: 'TVC-000001', exchange_refund_receipt_number: 'RCT-000041' });
    expect(paperLines(receiptLayout(record, paperFor(48)))).toEqual([
      ...BAND,
      '------------------------------------------------',
      'Date                            14/03/2025 10:05',
      'Ticket n°                         ENT-RCT-000042',
      'Échange — retour                  ENT-RCT-000041',
      '------------------------------------------------',
      'Chambre à air                       A    12,00_€',
      ...BAND,
      '------------------------------------------------',
      "Nombre d'articles                              1",
      '================================================',
      'TOTAL            12,00_€ [double]',
      '================================================',
      'Carte                                    12,00_€',
      '[blank]',
      'VENTILATION TVA (EUR)',
      'Code             Taux       HT      TVA      TTC',
      'A                20_%    10,00     2,00    12,00',
      'Total                    10,00     2,00    12,00',
      '[blank]',
      // The code still reads back to the real number.
      '[barcode 296000001000004204 "ENT-RCT-000042"]',
      ...BAND,
    ]);
  });

  it('prints the scan-back code of a receipt numbered by the service (T-), captioned as printed, reading back to its sequence', () => {
    const rows = receiptLayout(saleRecord({ receipt_number: 'T-000042', licence_number: 'TVC-000001' }), paperFor(48));
    const barcode = rows.find((row) => row.kind === 'barcode') as { value: string; caption: string } | undefined;
    expect(barcode).toMatchObject({ value: '296000001000004204', caption: 'T-000042' });
    expect(readReceiptScanCode(barcode!.value)).toEqual({ licenceNumber: 'TVC-000001', receiptNumber: 'RCT-000042' });
    // A number of no known form prints no code rather than a wrong one.
    expect(receiptLayout(saleRecord({ receipt_number: 'X-42', licence_number: 'TVC-000001' }), paperFor(48)).some((row) => row.kind === 'barcode')).toBe(false);
  });

  it('names no supervisor when none is given, and prefixes a number only once', () => {
    const lines = paperLines(receiptLayout(saleRecord({ ctx: trainingShop('  '), receipt_number: 'ENT-RCT-000042' }), paperFor(48)));
    expect(lines.slice(0, 4)).toEqual([BAND[0], BAND[1], '                  Entraînement [bold]', BAND[4]]);
    expect(lines).toContain('Ticket n°                         ENT-RCT-000042');
  });
});

describe('optional blocks', () => {
  it('prints a copy mention, the booking collected and the seller only when given', () => {
    const bare = paperLines(receiptLayout(saleRecord({ legal: null }), paperFor(32)));
    expect(bare.some((row) => row.startsWith('Vendeur'))).toBe(false);

    const record = saleRecord({
      copy_mention: { head: 'DUPLICATA', tail: 'Réimpression n° 2 du ticket original, sans valeur fiscale' },
      booking_collection: { paid_cents: 120000, rest_cents: 30000 },
    });
    const narrow = paperLines(receiptLayout(record, paperFor(32)));
    expect(narrow).toEqual(expect.arrayContaining(['           DUPLICATA [bold]', '  Réimpression n° 2 du ticket', ' original, sans valeur fiscale']));
    expect(narrow).toEqual(expect.arrayContaining(['Payé                  1_200,00_€', 'Reste à payer           300,00_€']));
    const wide = paperLines(receiptLayout(record, paperFor(48)));
    expect(wide).toContain('    Payé 1_200,00_€ · Reste à payer 300,00_€');
  });
});

describe('VAT table', () => {
  it('prints margin-scheme goods alone as their price and the total, and their mention', () => {
    const record = saleRecord({
      lines: [line("Vélo d'occasion", 30000, 20, { vat_scheme: 'margin' })],
      vat_breakdown: [{ vat_rate: 20, vat_scheme: 'margin', net_ht_cents: 29167, net_vat_cents: 833, net_ttc_cents: 30000 }],
      total_ht_cents: 0,
      total_vat_cents: 0,
      total_ttc_cents: 30000,
    });
    const lines = paperLines(receiptLayout(record, paperFor(32)));
    expect(itemRows(lines)).toEqual(["Vélo d'occasion         300,00_€"]);
    expect(vatTable(lines)).toEqual(['VENTILATION TVA (EUR)', "Biens d'occasion          300,00", 'Total                     300,00']);
    expect(lines).toEqual(expect.arrayContaining(['   Régime particulier - Biens', "           d'occasion"]));
  });

  // On 32 columns the rate header would leave 8 columns for 8-character amounts: the amounts
  // would touch and read as one number, so the header gives way.
  it('keeps amounts apart on narrow paper and wraps an exempt label too wide for its column', () => {
    const record = saleRecord({
      lines: [line('Vélo cargo', 250000, 20), line('Sacoche', 5000, 20, { vat_scheme: 'margin' })],
      vat_breakdown: [
        { vat_rate: 20, vat_treatment: 'eu_b2b_goods', net_ht_cents: 208333, net_vat_cents: 0, net_ttc_cents: 208333 },
        { vat_rate: 20, vat_scheme: 'margin', net_ht_cents: 4900, net_vat_cents: 100, net_ttc_cents: 5000 },
      ],
      total_ht_cents: 208333,
      total_vat_cents: 0,
      total_ttc_cents: 213333,
    });
    const lines = paperLines(receiptLayout(record, paperFor(32)));
    expect(vatTable(lines)).toEqual([
      'VENTILATION TVA (EUR)',
      'CodeT       HT      TVA      TTC',
      'Exonéré — Livraison',
      'intracommunautaire',
      '      2_083,33     0,00 2_083,33',
      "Biens d'occasion           50,00",
      'Total 2_083,33     0,00 2_133,33',
    ]);
    expect(lines).toEqual(expect.arrayContaining(['Exonération de TVA, article 262', '          ter I du CGI']));
  });
});

// From a thousand euros up, three amounts no longer stand beside the rate on 58 mm paper: each
// VAT row takes two lines and the total prints at normal size, so that no amount or word is cut.
const FOOT = ['--------------------------------', '       Cycles Démo - SAS', '      SIRET 12345678200017', '      RCS Lyon 123 456 782', '    12 rue de la République', '           69002 Lyon', '    Merci de votre visite !'];
const HEAD = ['  Cycles Démo [double]', '    12 rue de la République', '           69002 Lyon', '--------------------------------', 'Date            14/03/2025 10:05', 'Ticket n°             RCT-000042', 'Vendeur                    Lucie', '--------------------------------'];
describe.for([
  {
    title: 'a sale of 1 198,00 at two rates',
    record: saleRecord({
      lines: [line('Vélo électrique', 118600, 20), line('Guide', 1200, 5.5)],
      vat_breakdown: [
        { vat_rate: 5.5, net_ht_cents: 1137, net_vat_cents: 63, net_ttc_cents: 1200 },
        { vat_rate: 20, net_ht_cents: 98833, net_vat_cents: 19767, net_ttc_cents: 118600 },
      ],
      total_ht_cents: 99970,
      total_vat_cents: 19830,
      total_ttc_cents: 119800,
      payments: [{ label: 'Carte', tendered_cents: 119800 }],
    }),
    expected: [
      ...HEAD,
      'Vélo électrique    B  1_186,00_€',
      'Guide              A     12,00_€',
      '--------------------------------',
      "Nombre d'articles              2",
      '================================',
      'TOTAL                 1_198,00_€ [bold]',
      '================================',
      'Carte                 1_198,00_€',
      '[blank]',
      'VENTILATION TVA (EUR)',
      'Code Taux                     HT',
      '                   TVA       TTC',
      'A   5,5_%                  11,37',
      '                  0,63     12,00',
      'B    20_%                 988,33',
      '                197,67  1_186,00',
      'Total                     999,70',
      '                198,30  1_198,00',
      ...FOOT,
    ],
  },
  {
    title: 'a sale of 99 999,99',
    record: saleRecord({
      lines: [line('Vélo cargo', 9999999, 20)],
      vat_breakdown: [{ vat_rate: 20, net_ht_cents: 8333333, net_vat_cents: 1666666, net_ttc_cents: 9999999 }],
      total_ht_cents: 8333333,
      total_vat_cents: 1666666,
      total_ttc_cents: 9999999,
      payments: [{ label: 'Virement', tendered_cents: 9999999 }],
    }),
    expected: [
      ...HEAD,
      'Vélo cargo        A  99_999,99_€',
      '--------------------------------',
      "Nombre d'articles              1",
      '================================',
      'TOTAL                99_999,99_€ [bold]',
      '================================',
      'Virement             99_999,99_€',
      '[blank]',
      'VENTILATION TVA (EUR)',
      'Code Taux                     HT',
      '                  TVA        TTC',
      'A   20_%               83_333,33',
      '            16_666,66  99_999,99',
      'Total                  83_333,33',
      '            16_666,66  99_999,99',
      ...FOOT,
    ],
  },
])('large amounts on 32 columns: $title', ({ record, expected }) => {
  it('prints every amount and word whole', () => {
    expect(paperLines(receiptLayout(record, paperFor(32)))).toEqual(expected);
  });
});

describe('appendVatSummaryTable', () => {
  it('prints a refund’s amounts negated', () => {
    const builder = new ReceiptRowBuilder(FRENCH_SHOP, 32);
    const summary = vatSummaryOf({
      rows: [{ vat_rate: 20, net_ht_cents: 1000, net_vat_cents: 200, net_ttc_cents: 1200 }],
      totalHtCents: 1000,
      totalVatCents: 200,
    });
    appendVatSummaryTable(builder, summary, 1200, -1);
    expect(paperLines(builder.rows)).toEqual([
      '[blank]',
      'VENTILATION TVA (EUR)',
      'CodeTaux      HT     TVA     TTC',
      'A   20_%  -10,00   -2,00  -12,00',
      'Total     -10,00   -2,00  -12,00',
    ]);
  });
});

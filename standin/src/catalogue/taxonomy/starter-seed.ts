import { randomUUID } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { CATALOGUE_TEMPLATES, templateVatRate, type TemplateId } from '@tarvo/caisse-core';
import type { Db } from '../../db/database.ts';
import { appendStockMovement } from '../../stock/ledger.ts';
import { brickShelves } from './tree.ts';

// The French names the till shows for starter items: one source for the interface and the demo.
const FRENCH_TEMPLATE_TEXTS = JSON.parse(
  readFileSync(new URL('../../../../src/i18n/locales/fr/catalogue_template.json', import.meta.url), 'utf8'),
) as { item: Record<string, string> };

/** Price (cents, tax included) and starting stock of each demo article; services are not counted. */
const DEMO_BIKE_SHOP: Readonly<Record<string, readonly [priceCents: number, stock: number | null]>> = {
  city_bike: [54_900, 4], city_ebike: [189_900, 3], hardtail_mtb: [79_900, 3], full_suspension_emtb: [449_900, 1],
  road_bike: [129_900, 2], gravel_bike: [119_900, 2], folding_bike: [69_900, 2], kids_bike_16: [24_900, 5], balance_bike: [12_900, 6],
  adult_helmet: [5_990, 12], kids_helmet: [3_490, 10],
  short_finger_gloves: [2_490, 15], short_sleeve_jersey: [4_990, 8], bib_shorts: [7_990, 6], rain_jacket: [8_990, 6], rain_overtrousers: [4_490, 5], cycling_socks: [1_290, 20],
  u_lock: [4_990, 10], folding_lock: [7_990, 6], chain_lock: [3_990, 8],
  front_light: [2_990, 14], rear_light: [1_990, 14], wireless_computer: [3_990, 6],
  rear_pannier: [5_990, 8], front_basket: [3_490, 6], rear_rack: [3_990, 7],
  rear_child_seat: [11_990, 3], child_trailer: [34_900, 1],
  mudguards_pair: [2_990, 9], kickstand: [1_990, 11], bell: [690, 30], comfort_saddle: [3_490, 8], grips_pair: [1_590, 12],
  city_tyre_700: [2_490, 16], mtb_tyre_29: [3_990, 10], inner_tube_700: [690, 40],
  puncture_repair_kit: [590, 25], floor_pump: [3_490, 6], chain_oil: [890, 18], degreaser: [1_290, 12], bottle_cage: [990, 15], water_bottle: [790, 20],
  energy_bar: [250, 48],
  standard_service: [6_900, null], puncture_repair: [1_500, null],
};

/** EAN-13 check digit over twelve digits. */
function withCheckDigit(twelve: string): string {
  const sum = [...twelve].reduce((total, digit, index) => total + Number(digit) * (index % 2 === 0 ? 1 : 3), 0);
  return twelve + String((10 - (sum % 10)) % 10);
}

/**
 * Fills a shop with one starter catalogue, priced and counted: each counted article's stock
 * enters through the ledger, as a shop's own first count would.
 */
export function seedStarterCatalogue(db: Db, establishmentId: string, templateId: TemplateId, countryCode: string, at: string): number {
  const template = CATALOGUE_TEMPLATES.find((candidate) => candidate.id === templateId)!;
  const insert = db.prepare(
    `INSERT INTO products (id, establishment_id, type, name, price_cents, vat_rate, category_code, gpc_category_id, barcode,
                           labour_minutes, created_at, updated_at)
     VALUES (@id, @establishment_id, @type, @name, @price_cents, @vat_rate, @category_code, @gpc_category_id, @barcode,
             @labour_minutes, @at, @at)`,
  );
  const shelves = brickShelves();
  template.items.forEach((item, index) => {
    const [priceCents, stock] = DEMO_BIKE_SHOP[item.key] ?? [0, null];
    const id = randomUUID();
    insert.run({
      id,
      establishment_id: establishmentId,
      type: item.type,
      name: FRENCH_TEMPLATE_TEXTS.item[item.key] ?? item.key,
      price_cents: priceCents,
      vat_rate: templateVatRate(item.vat, countryCode),
      category_code: item.type === 'service' ? item.shelf : (shelves.get(item.gpcId) ?? null),
      gpc_category_id: item.type === 'consumable' ? item.gpcId : null,
      barcode: item.type === 'consumable' ? withCheckDigit(`376000${String(index + 1).padStart(6, '0')}`) : null,
      labour_minutes: item.type === 'service' ? item.labourMinutes : null,
      at,
    });
    if (stock !== null) {
      appendStockMovement(db, { establishmentId, productId: id, quantityDelta: stock, reason: 'manual_correction', source: 'manual', openTracking: true, at });
    }
  });
  return template.items.length;
}

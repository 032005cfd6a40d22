import { territoryVatOf } from '../../countries/lookup.ts';
import type { TemplateRates } from '../../countries/profile.ts';
import type { Trade } from './trades.ts';

/** Which of the country's template rates an item takes. */
export type VatKind = keyof TemplateRates;

export interface GoodsTemplateItem {
  key: string;
  group: string;
  type: 'consumable';
  vat: VatKind;
  gpcId: number;
}

export interface ServiceTemplateItem {
  key: string;
  group: string;
  type: 'service';
  vat: VatKind;
  /** The shop shelf of the service (services have no brick). */
  shelf: string;
  labourMinutes: number;
}

export type TemplateItem = GoodsTemplateItem | ServiceTemplateItem;

export const TEMPLATE_IDS = ['bike_shop', 'bike_workshop', 'winter_sports', 'water_sports'] as const;
export type TemplateId = (typeof TEMPLATE_IDS)[number];

export interface CatalogueTemplate {
  id: TemplateId;
  items: TemplateItem[];
}

const goods = (group: string, rows: [key: string, gpcId: number][], vat: VatKind = 'standard'): GoodsTemplateItem[] =>
  rows.map(([key, gpcId]) => ({ key, group, type: 'consumable', vat, gpcId }));

const services = (group: string, shelf: string, rows: [key: string, minutes: number][]): ServiceTemplateItem[] =>
  rows.map(([key, labourMinutes]) => ({ key, group, type: 'service', vat: 'standard', shelf, labourMinutes }));

const same = <T>(value: T, keys: string[]): [string, T][] => keys.map((key) => [key, value]);

const BIKE_SHOP: TemplateItem[] = [
  ...goods('bikes', same(1026, ['city_bike', 'city_ebike', 'hardtail_mtb', 'full_suspension_emtb', 'road_bike', 'gravel_bike', 'folding_bike', 'kids_bike_16', 'balance_bike'])),
  ...goods('helmets_protection', same(1029, ['adult_helmet', 'kids_helmet'])),
  ...goods('apparel_shoes', [['short_finger_gloves', 3246], ['short_sleeve_jersey', 3455], ['bib_shorts', 3128], ['rain_jacket', 5598], ['rain_overtrousers', 5514], ['cycling_socks', 209]]),
  ...goods('locks', same(1027, ['u_lock', 'folding_lock', 'chain_lock'])),
  ...goods('lights_computers', [['front_light', 2454], ['rear_light', 2454], ['wireless_computer', 3243]]),
  ...goods('bags', [['rear_pannier', 3778], ['front_basket', 3341], ['rear_rack', 1028]]),
  ...goods('child_transport', [['rear_child_seat', 5842], ['child_trailer', 3811]]),
  ...goods('bike_equipment', [['mudguards_pair', 3719], ['kickstand', 8239], ['bell', 3879], ['comfort_saddle', 3292], ['grips_pair', 500092]]),
  ...goods('wheels_tyres', [['city_tyre_700', 4571], ['mtb_tyre_29', 4571], ['inner_tube_700', 4572]]),
  ...goods('care_tools', [['puncture_repair_kit', 499694], ['floor_pump', 3827], ['chain_oil', 2735], ['degreaser', 2735], ['bottle_cage', 4145], ['water_bottle', 3435]]),
  ...goods('nutrition', [['energy_bar', 2984]], 'reduced'),
  ...services('workshop', 'service_packages', [['standard_service', 60]]),
  ...services('workshop', 'repair_labour', [['puncture_repair', 20]]),
];

const BIKE_WORKSHOP: TemplateItem[] = [
  ...services('services_packages', 'service_packages', [['basic_service', 45], ['full_service', 90], ['ebike_service', 90], ['spring_recommissioning', 60], ['pre_rental_safety_check', 20]]),
  ...services('repairs', 'repair_labour', [
    ['puncture_repair', 20], ['tyre_replacement', 20], ['inner_tube_replacement', 15], ['chain_replacement', 20], ['cassette_replacement', 25],
    ['cables_housings_replacement', 30], ['brake_pads_replacement', 20], ['hydraulic_brake_bleed', 30], ['crankset_replacement', 30], ['saddle_seatpost_replacement', 10],
  ]),
  ...services('adjustments', 'repair_labour', [['brake_adjustment', 15], ['derailleur_adjustment', 15], ['headset_adjustment', 15], ['wheel_truing', 20], ['spoke_replacement', 25]]),
  ...services('assembly_fitting', 'assembly_customization', [['new_bike_assembly', 60], ['accessory_fitting', 30], ['child_seat_fitting', 20], ['anti_theft_engraving', 15]]),
  ...services('diagnostics', 'diagnostics_expertise', [['ebike_diagnostic', 30], ['repair_estimate', 15]]),
  ...services('diagnostics', 'repair_labour', [['hourly_labour', 60]]),
  ...services('care', 'service_packages', [['full_bike_clean', 40], ['drivetrain_service', 30]]),
  ...goods('common_parts', [
    ['chain', 4587], ['cassette', 4586], ['brake_pads_pair', 4577], ['brake_rotor', 4576], ['brake_cable', 499685], ['gear_cable', 499685],
    ['cable_housing', 499684], ['city_tyre_700', 4571], ['inner_tube_700', 4572], ['pedals_pair', 4593], ['headset', 7477], ['spokes_set', 4600],
  ]),
  ...goods('workshop_consumables', [['chain_oil', 2735], ['workshop_degreaser', 2735], ['assembly_grease', 2735], ['patches_and_glue', 499694]]),
];

const WINTER_SPORTS: TemplateItem[] = [
  ...goods('skis_snowboards', [['alpine_skis', 1158], ['cross_country_skis', 3331], ['snowboard', 1164], ['snowshoes', 3064], ['sled', 7539]]),
  ...goods('bindings', [['ski_bindings', 6063], ['snowboard_bindings', 1162], ['ski_binding_parts', 505296]]),
  ...goods('boots', [['ski_boots', 6062], ['snowboard_boots', 1163]]),
  ...goods('poles', [['ski_poles', 1157], ['trekking_poles', 3738]]),
  ...goods('helmets_goggles', [['ski_helmet', 1161], ['ski_goggles', 3550], ['goggle_spare_lenses', 5050], ['sunglasses', 178]]),
  ...goods('apparel', [
    ['ski_jacket', 5598], ['ski_trousers', 204], ['rain_trousers', 5514], ['thermal_top', 2562], ['thermal_bottoms', 1807],
    ['ski_socks', 209], ['ski_gloves', 170], ['mittens', 170], ['neck_warmer', 499972],
  ]),
  ...goods('transport_storage', [['ski_bag', 7224], ['car_ski_rack', 7558], ['ski_straps', 499681], ['hiking_backpack', 100], ['hydration_pack', 5635]]),
  ...goods('care_waxing', [['glide_wax', 8074], ['ski_tuning_kit', 505772]]),
  ...goods('mountain_safety', [['avalanche_probe', 499952], ['avalanche_airbag_pack', 499877], ['headlamp', 2454]]),
  ...goods('skin_care', [['sunscreen', 2844], ['lip_balm', 543573]]),
  ...goods('nutrition', [['energy_bar', 2984]], 'reduced'),
  ...services('workshop', 'repair_labour', [['ski_tuning_waxing', 45]]),
  ...services('workshop', 'assembly_customization', [['binding_mounting_adjustment', 30]]),
];

const WATER_SPORTS: TemplateItem[] = [
  ...goods('boats_boards', [
    ['touring_kayak', 1127], ['canoe', 1124], ['inflatable_sup', 6288], ['surfboard', 3320], ['windsurf_board', 3894], ['bodyboard', 6287], ['kiteboard', 5580], ['pedal_boat', 6097],
  ]),
  ...goods('paddles_accessories', [['paddle', 1129], ['kayak_accessories', 6312], ['leash', 499964], ['windsurf_sail', 3413], ['kite', 5582], ['kite_harness', 5583], ['board_fins', 3908]]),
  ...goods('safety', [['life_jacket', 1128], ['water_helmet', 499687], ['dive_knife', 5312]]),
  ...goods('apparel_wetsuits', [['full_wetsuit', 1147], ['shorty_wetsuit', 1147], ['rash_guard', 3376], ['sailing_gloves', 7449], ['neoprene_boots_hoods', 5399]]),
  ...goods('diving_snorkeling', [['dive_mask', 1140], ['snorkel', 1142], ['dive_fins', 1139], ['snorkel_set', 499867]]),
  ...goods('swimming', [['swim_goggles', 3360], ['swim_cap', 3807], ['training_fins', 2512], ['armbands_floats', 7104]]),
  ...goods('bags_drybags', [['dry_bag', 502974], ['board_bag', 3579], ['car_board_rack', 8173], ['backpack', 100]]),
  ...goods('care', [['board_wax', 3801], ['sunscreen', 2844], ['sunglasses', 178], ['water_bottle', 3435]]),
  ...services('workshop', 'repair_labour', [['board_wetsuit_repair', 45]]),
  ...services('workshop', 'diagnostics_expertise', [['life_jacket_check', 15]]),
];

/** The starter catalogues, in their fixed order. */
export const CATALOGUE_TEMPLATES: readonly CatalogueTemplate[] = [
  { id: 'bike_shop', items: BIKE_SHOP },
  { id: 'bike_workshop', items: BIKE_WORKSHOP },
  { id: 'winter_sports', items: WINTER_SPORTS },
  { id: 'water_sports', items: WATER_SPORTS },
];

/** The trades that call for each template. */
export const TEMPLATE_TRADES: Readonly<Record<TemplateId, readonly Trade[]>> = {
  bike_shop: ['bike'],
  bike_workshop: ['bike'],
  winter_sports: ['ski'],
  water_sports: ['boat', 'surf'],
};

/**
 * The templates in the order a shop sees them: those its trades call for first (the workshop
 * template leading them when the shop also has the trade `workshop`), then the others.
 */
export function templatesForTrades(trades: readonly string[]): CatalogueTemplate[] {
  const held = new Set(trades);
  const matches = (template: CatalogueTemplate) => TEMPLATE_TRADES[template.id].some((trade) => held.has(trade));
  const matching = CATALOGUE_TEMPLATES.filter(matches);
  if (held.has('workshop')) matching.sort((a, b) => Number(b.id === 'bike_workshop') - Number(a.id === 'bike_workshop'));
  return [...matching, ...CATALOGUE_TEMPLATES.filter((template) => !matches(template))];
}

/** The rate of a VAT kind in the shop's country, overseas territories included. */
export const templateVatRate = (kind: VatKind, countryCode: string | null | undefined): number =>
  territoryVatOf(countryCode).templateRates[kind];

/** Every brick the templates name, once each. */
export const templateBrickIds = (): number[] =>
  [...new Set(CATALOGUE_TEMPLATES.flatMap((template) => template.items.flatMap((item) => (item.type === 'consumable' ? [item.gpcId] : []))))].sort((a, b) => a - b);

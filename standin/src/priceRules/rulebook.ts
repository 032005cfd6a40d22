// The active rulebook a till prices with: the current versions compiled by the shared engine, the
// shop's business day, reference prices of the offers that may be announced, and the next instant
// a date window opens or closes.

import { compilePriceRuleVersion, scopeContains, type CompiledPriceRuleVersion, type LiveVersion, type PriceRulebook, type PriceRuleReference } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { ruleableUnits, type PricedUnit } from './articles.ts';
import { classificationLeaves } from './classification.ts';
import { dayIn, nextDay, shopTimeZone, startOfDayIn } from './shop-clock.ts';
import { listRules, versionRecordOf } from './store.ts';

const isLive = (version: CompiledPriceRuleVersion): version is LiveVersion => version.inert === null;

/**
 * An offer's reference price is the article's catalogue price: what the shop asks without the
 * offer. Only offers open to everyone from the first unit may announce a reduction.
 */
function referencesOf(versions: readonly CompiledPriceRuleVersion[], units: readonly PricedUnit[]): PriceRuleReference[] {
  const references: PriceRuleReference[] = [];
  for (const version of versions) {
    if (!isLive(version) || !version.announceable || version.ladder.steps[0]!.from !== 1) continue;
    for (const unit of units) {
      if (unit.priceCents === null || !scopeContains(version.scope, unit)) continue;
      references.push({ product_id: unit.productId, variant_id: unit.variantId, version_id: version.versionId, reference_unit_ttc_cents: unit.priceCents });
    }
  }
  return references;
}

/** The first day after `today` on which some date window opens or has just closed, or null. */
export function nextChangeDay(versions: readonly CompiledPriceRuleVersion[], today: string): string | null {
  let next: string | null = null;
  const consider = (day: string) => {
    if (day > today && (next === null || day < next)) next = day;
  };
  for (const version of versions) {
    if (!isLive(version)) continue;
    for (const condition of version.conditions) {
      if (condition.kind !== 'date_window') continue;
      if (condition.params.from !== null) consider(condition.params.from);
      if (condition.params.to !== null) consider(nextDay(condition.params.to));
    }
  }
  return next;
}

export function compiledVersions(db: Db, establishmentId: string): CompiledPriceRuleVersion[] {
  return listRules(db, establishmentId, 'exclude').map((rule) => compilePriceRuleVersion(versionRecordOf(rule), classificationLeaves));
}

export function activeRulebook(db: Db, establishmentId: string, now: Date): PriceRulebook {
  const versions = compiledVersions(db, establishmentId);
  const timeZone = shopTimeZone(db, establishmentId);
  const businessDay = dayIn(now, timeZone);
  const changeDay = nextChangeDay(versions, businessDay);
  return {
    versions,
    business_day: businessDay,
    references: versions.some(isLive) ? referencesOf(versions, ruleableUnits(db, establishmentId)) : [],
    server_time: now.toISOString(),
    next_change_at: changeDay === null ? null : startOfDayIn(changeDay, timeZone).toISOString(),
  };
}

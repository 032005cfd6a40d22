// The closures the service makes by itself: each ended day at the shop's closing hour (when the
// shop asks for it), days it missed caught up one by one in order, and every ended month and fiscal
// year over the closures below them. Run it on a timer; the clock is the services'.

import type { Db } from '../db/database.ts';
import { ApiError } from '../http/errors.ts';
import type { Services } from '../http/routes.ts';
import { appendTechnicalEvent } from '../journal/technical-events.ts';
import { raiseNotification } from '../notifications/notifications.ts';
import { shopTimeZone } from '../priceRules/shop-clock.ts';
import { closingDayOf, closingInstantOf, lastEndedDayOf } from './calendar.ts';
import { draftClosure, sealClosure } from './engine.ts';
import { readSchedule } from './schedule.ts';
import { CLOSURES_CHAIN, lastClosureOf, uncoveredClosuresOf, type ClosureKind, type SealedClosure } from './sealed-closures.ts';

const nextDayOf = (day: string) => new Date(Date.parse(`${day}T00:00:00Z`) + 86_400_000).toISOString().slice(0, 10);

/** The first day an automatic daily closure may seal: the day after the last closure, else the oldest unclosed entry's. */
function firstOpenDayOf(db: Db, shop: string, closingHour: number, timeZone: string): string | null {
  const last = lastClosureOf(db, shop, 'daily');
  if (last) return nextDayOf(last.payload.business_date);
  const oldest = db
    .prepare('SELECT min(occurred_at) AS at FROM journal_entries WHERE establishment_id = ? AND terminal_id <> ?')
    .get(shop, CLOSURES_CHAIN) as { at: string | null };
  return oldest.at ? closingDayOf(new Date(oldest.at), closingHour, timeZone) : null;
}

/** The month (`YYYY-MM`) and the fiscal year (the year it starts in) a business day belongs to. */
const monthOf = (day: string) => day.slice(0, 7);
function fiscalYearOf(day: string, startMonth: number): number {
  const [year, month] = [Number(day.slice(0, 4)), Number(day.slice(5, 7))];
  return month >= startMonth ? year : year - 1;
}

interface Sealing {
  kind: ClosureKind;
  closure: SealedClosure;
  /** The day it closes was caught up after a later day had ended. */
  missed: boolean;
}

function sealDueDays(db: Db, shop: string, now: Date, sealed: Sealing[]): void {
  const schedule = readSchedule(db, shop);
  const timeZone = shopTimeZone(db, shop);
  const lastEnded = lastEndedDayOf(now, schedule.closing_hour, timeZone);
  if (schedule.auto_daily_close) {
    for (let day = firstOpenDayOf(db, shop, schedule.closing_hour, timeZone); day !== null && day <= lastEnded; day = nextDayOf(day)) {
      const draft = draftClosure(db, shop, 'daily', closingInstantOf(day, schedule.closing_hour, timeZone), { businessDate: day });
      if (draft.entriesCovered === 0) continue;
      sealed.push({ kind: 'daily', closure: sealClosure(db, shop, draft, { userId: null, at: now }), missed: day < lastEnded });
    }
  }
  // A month, then a fiscal year, is sealed once the day after it has begun: over its closures only.
  const today = nextDayOf(lastEnded);
  const yearOf = (day: string) => String(fiscalYearOf(day, schedule.fiscal_year_start_month));
  sealEndedPeriods(db, shop, now, { kind: 'monthly', inner: 'daily', periodOf: monthOf, current: monthOf(today) }, sealed);
  sealEndedPeriods(db, shop, now, { kind: 'yearly', inner: 'monthly', periodOf: yearOf, current: yearOf(today) }, sealed);
}

function sealEndedPeriods(
  db: Db,
  shop: string,
  now: Date,
  scope: { kind: ClosureKind; inner: ClosureKind; periodOf: (day: string) => string; current: string },
  sealed: Sealing[],
): void {
  const periods = new Set(uncoveredClosuresOf(db, shop, scope.inner).map((closure) => scope.periodOf(closure.payload.business_date)));
  for (const period of [...periods].filter((period) => period < scope.current).sort()) {
    const draft = draftClosure(db, shop, scope.kind, now, { inner: (closure) => scope.periodOf(closure.payload.business_date) === period });
    sealed.push({ kind: scope.kind, closure: sealClosure(db, shop, draft, { userId: null, at: now }), missed: false });
  }
}

function notify(db: Db, shop: string, sealing: Sealing, now: Date): void {
  if (sealing.kind !== 'daily') return;
  const { payload } = sealing.closure;
  raiseNotification(
    db,
    shop,
    sealing.missed
      ? { kind: 'fiscal_closure_missed', severity: 'warning', params: { business_date: payload.business_date, closure_number: payload.closure_number } }
      : { kind: 'fiscal_closure_automatic', severity: 'info', params: { closure_number: payload.closure_number, net_ttc_cents: payload.fiscal.net_ttc_cents } },
    now,
  );
}

/** A failed automatic closure is told once per day and reason, not at every run. */
function recordFailure(db: Db, shop: string, code: string, now: Date): void {
  const day = now.toISOString().slice(0, 10);
  const told = db
    .prepare("SELECT 1 FROM technical_events WHERE establishment_id = ? AND event_code = 'closure_failed' AND json_extract(payload, '$.error_code') = ? AND substr(occurred_at, 1, 10) = ?")
    .get(shop, code, day);
  if (!told) appendTechnicalEvent(db, { establishmentId: shop, occurredAt: now.toISOString(), eventCode: 'closure_failed', actorUserId: null, payload: { error_code: code } });
}

/** Seals what is due in every trading shop (training twins keep no closures). */
export function runDueClosures(services: Services): void {
  const { db } = services;
  const now = services.now();
  const shops = db.prepare('SELECT id FROM establishments WHERE training_twin_of IS NULL AND went_live_at IS NOT NULL AND went_live_at <= ?').all(now.toISOString()) as { id: string }[];
  for (const { id: shop } of shops) {
    try {
      const sealed = db.transaction(() => {
        const done: Sealing[] = [];
        sealDueDays(db, shop, now, done);
        for (const sealing of done) notify(db, shop, sealing, now);
        return done;
      })();
      if (sealed.length > 0) services.hub.publish({ v: 1, kind: 'notification.created', establishmentId: shop });
    } catch (error) {
      if (!(error instanceof ApiError)) throw error;
      recordFailure(db, shop, error.code, now);
    }
  }
}

import { presetPeriod } from '../list-view/period.ts';
import { shopTimeZone } from '../money';

/** The shop's calendar day now: deposits and periods are days of the shop. */
export const shopToday = () => presetPeriod('today', new Date(), shopTimeZone()).from;

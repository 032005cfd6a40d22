import { countryProfileOf } from '@tarvo/caisse-core';
import { legalCountryOfShop } from './money.ts';

/**
 * The time zone the shop's days and hours are read in: its country's. Apart from the money
 * module, so that the country profiles load with the screens that count days, not at start.
 */
export const shopTimeZone = (): string => countryProfileOf(legalCountryOfShop()).defaults.timezone;

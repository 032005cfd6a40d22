// priceSale on tickets of 10, 100 and 1,000 lines with a promo, a manual discount and four rates,
// against a loop that only sums the lines (the floor). Prints time per ticket, the ratio to the
// floor, and the time per line so that growth can be read as linear or not.
import { priceSale, type PricingLine, type Reduction } from '@tarvo/caisse-core';
import { measure } from '../support/measure.ts';

const RATES = [20, 10, 5.5, 2.1];
const REDUCTIONS: Reduction[] = [
  { kind: 'promo_code', percent: 15, label: 'BENCH' },
  { kind: 'manual_discount', amountCents: 1234 },
];

function ticket(size: number): PricingLine[] {
  return Array.from({ length: size }, (_, index) => ({
    grossTtcCents: 199 + ((index * 7919) % 50000),
    vatRate: RATES[index % RATES.length]!,
    ecoPartTtcCents: index % 5 === 0 ? 50 : 0,
    quantity: 1 + (index % 3),
  }));
}

function floor(lines: readonly PricingLine[]): number {
  let total = 0;
  for (const line of lines) total += line.grossTtcCents;
  return total;
}

let sink = 0;
for (const size of [10, 100, 1000]) {
  const lines = ticket(size);
  const priced = measure(() => (sink += priceSale(lines, REDUCTIONS, 'EUR').totalTtcCents));
  const bare = measure(() => (sink += floor(lines)));
  console.log(
    `priceSale ${String(size).padStart(4)} lines: ${(priced / 1000).toFixed(1)} µs/ticket, ` +
      `${(priced / size).toFixed(0)} ns/line, floor ${(bare / 1000).toFixed(2)} µs, ratio ${(priced / bare).toFixed(0)}×`,
  );
}
if (sink === 0.5) console.log(sink);

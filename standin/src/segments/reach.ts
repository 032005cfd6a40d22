// Who of a segment's customers a campaign can reach, per channel, and why the others are left out.

import type { SegmentChannel, SegmentChannelReach, SegmentPreview, SegmentSampleCustomer } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { displayNameOf, shopCustomers, sortCustomers, type CustomerView } from '../customers/directory.ts';

const SEGMENT_SAMPLE_SIZE = 10;

type Part = 'reachable' | 'included' | 'refused' | 'never_asked' | 'missing' | 'existing';

const CHANNEL = {
  email: { address: (customer: CustomerView) => customer.email, consent: (customer: CustomerView) => customer.email_consent },
  sms: { address: (customer: CustomerView) => customer.phone, consent: (customer: CustomerView) => customer.sms_consent },
} as const;

/**
 * Where a customer falls for a channel. A never-asked customer who already bought counts as
 * reachable only when the shop chose to include such customers.
 */
function partOf(customer: CustomerView, channel: SegmentChannel, buyers: ReadonlySet<string>, includeExisting: boolean): Part {
  if (!CHANNEL[channel].address(customer)) return 'missing';
  const consent = CHANNEL[channel].consent(customer);
  if (consent === true) return 'reachable';
  if (consent === false) return 'refused';
  if (!buyers.has(customer.id)) return 'never_asked';
  return includeExisting ? 'included' : 'existing';
}

const reaches = (part: Part) => part === 'reachable' || part === 'included';

function buyersOf(db: Db, establishmentId: string): Set<string> {
  const rows = db.prepare('SELECT DISTINCT customer_id FROM sales WHERE establishment_id = ? AND customer_id IS NOT NULL').all(establishmentId) as { customer_id: string }[];
  return new Set(rows.map((row) => row.customer_id));
}

export interface SegmentAudience {
  reachesBy(channel: SegmentChannel): CustomerView[];
  preview(): SegmentPreview;
}

/** The segment's customers, sorted by name, with their reach. */
export function segmentAudience(db: Db, establishmentId: string, members: ReadonlySet<string>, includeExisting: boolean): SegmentAudience {
  const customers = sortCustomers(shopCustomers(db, establishmentId).filter((customer) => members.has(customer.id)), 'name', 'asc');
  const buyers = buyersOf(db, establishmentId);
  const part = (customer: CustomerView, channel: SegmentChannel) => partOf(customer, channel, buyers, includeExisting);

  function channelReach<C extends SegmentChannel>(channel: C): SegmentChannelReach<C> {
    const counts: Record<Part, number> = { reachable: 0, included: 0, refused: 0, never_asked: 0, missing: 0, existing: 0 };
    for (const customer of customers) counts[part(customer, channel)] += 1;
    return {
      reachable: counts.reachable + counts.included,
      never_asked_included: counts.included,
      left_out: {
        [`${channel}_refused`]: counts.refused,
        [`${channel}_never_asked`]: counts.never_asked,
        [`${channel}_missing`]: counts.missing,
        [`${channel}_existing`]: counts.existing,
      } as SegmentChannelReach<C>['left_out'],
    };
  }

  const sampled = (customer: CustomerView): SegmentSampleCustomer => ({
    id: customer.id,
    name: displayNameOf(customer),
    email: customer.email ?? null,
    phone: customer.phone ?? null,
    reaches_email: reaches(part(customer, 'email')),
    reaches_sms: reaches(part(customer, 'sms')),
  });

  return {
    reachesBy: (channel) => customers.filter((customer) => reaches(part(customer, channel))),
    preview: () => ({ matching: customers.length, email: channelReach('email'), sms: channelReach('sms'), sample: customers.slice(0, SEGMENT_SAMPLE_SIZE).map(sampled) }),
  };
}

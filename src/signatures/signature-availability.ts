import type { SignatureAvailability } from './signature-flow.ts';

export interface AvailabilityFacts {
  /** The host is a phone or a tablet. */
  mobile: boolean;
  training: boolean;
  /** The shop setting: still loading, failed to load, or its value. */
  setting: 'loading' | 'failed' | boolean;
}

/** Signatures are asked on a till outside training, once the shop has them switched on. */
export function signatureAvailabilityOf({ mobile, training, setting }: AvailabilityFacts): SignatureAvailability {
  if (mobile || training) return 'hidden';
  if (setting === 'loading') return 'loading';
  return setting === true ? 'available' : 'hidden';
}

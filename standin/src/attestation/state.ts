// The shop's conformity attestation: the publisher's current part 1, the identity part 2 certifies,
// and how the last signature stands against both.

import {
  attestationAppliesIn, isExemptRegime, vatRegimeOf,
  type AttestationMissingItem, type AttestationState, type AttestationVersion, type OutdatedReason,
} from '@tarvo/caisse-core';
import { createHash } from 'node:crypto';
import type { Db } from '../db/database.ts';
import { companyIdentityOf, establishmentLegalOf, REAL_SHOP } from '../routes/legal-identity.ts';
import { licenceNumberOf } from '../routes/identity.ts';
import { volet1Pdf } from './pdf.ts';

export interface PublisherVersion {
  version_id: string;
  version_root: string;
  signatory_name: string;
  signatory_title: string;
  signed_on: string;
}

export interface SignatureRow {
  id: string;
  establishment_id: string;
  version_id: string;
  version_root: string;
  publisher_signatory_name: string;
  publisher_signatory_title: string;
  publisher_signed_on: string;
  certification_version: string;
  signer_name: string;
  signer_title: string;
  signed_place: string;
  acquired_on: string;
  in_use_since: string;
  legal_name: string;
  company_registration: string;
  site_registration: string;
  address: string;
  signed_at: string;
}

/** What part 2 certifies, as the company and shop records hold it now. */
export interface CertifiedIdentity {
  legal_name: string | null;
  company_registration: string | null;
  site_registration: string | null;
  address: string | null;
}

const filled = (value: string | null | undefined): string | null => (value?.trim() ? value.trim() : null);

export const realShopOf = (db: Db, establishmentId: string): string =>
  (db.prepare(`SELECT (${REAL_SHOP}) AS shop`).get(establishmentId) as { shop: string }).shop;

export const publisherVersion = (db: Db): PublisherVersion | null =>
  (db.prepare('SELECT version_id, version_root, signatory_name, signatory_title, signed_on FROM attestation_publisher WHERE id = 1').get() as PublisherVersion | undefined) ?? null;

export function certifiedIdentityOf(db: Db, shop: string): CertifiedIdentity {
  const company = companyIdentityOf(db, shop);
  const legal = establishmentLegalOf(db, shop);
  const street = filled(legal.address_line1);
  const town = filled([legal.postal_code, legal.city].map(filled).filter(Boolean).join(' '));
  return {
    legal_name: filled(company.legal_name),
    company_registration: filled(company.registration_number),
    site_registration: filled(legal.registration_number),
    address: street && filled(legal.postal_code) && filled(legal.city) ? `${street}, ${town}` : null,
  };
}

export function missingOf(identity: CertifiedIdentity): AttestationMissingItem[] {
  const checks: [AttestationMissingItem, string | null][] = [
    ['company_legal_name', identity.legal_name],
    ['company_registration', identity.company_registration],
    ['site_registration', identity.site_registration],
    ['site_address', identity.address],
  ];
  return checks.filter(([, value]) => value === null).map(([item]) => item);
}

/** Whether the shop's legal country asks for this attestation at all. */
export function attestationApplies(db: Db, shop: string): boolean {
  const { legal_country_code } = db.prepare('SELECT legal_country_code FROM establishments WHERE id = ?').get(shop) as { legal_country_code: string };
  return attestationAppliesIn(legal_country_code);
}

export const signaturesOf = (db: Db, shop: string): SignatureRow[] =>
  db.prepare('SELECT * FROM attestation_signatures WHERE establishment_id = ? ORDER BY signed_at DESC, id DESC').all(shop) as SignatureRow[];

export function outdatedReasons(last: SignatureRow, version: PublisherVersion, identity: CertifiedIdentity): OutdatedReason[] {
  const reasons: [OutdatedReason, boolean][] = [
    ['new_version', last.version_id !== version.version_id],
    ['legal_name', last.legal_name !== identity.legal_name],
    ['company_registration', last.company_registration !== identity.company_registration],
    ['site_registration', last.site_registration !== identity.site_registration],
  ];
  return reasons.filter(([, changed]) => changed).map(([reason]) => reason);
}

export const volet1Sha256 = (version: PublisherVersion): string => createHash('sha256').update(volet1Pdf(version)).digest('hex');

function presentVersion(version: PublisherVersion): AttestationVersion {
  return {
    id: version.version_id,
    version_root: version.version_root,
    signatory_name: version.signatory_name,
    signatory_title: version.signatory_title,
    signed_on: version.signed_on,
    volet1_sha256: volet1Sha256(version),
  };
}

function prefillOf(db: Db, shop: string, signerId: string, last: SignatureRow | undefined): AttestationState['prefill'] {
  if (last) {
    const { signer_name, signer_title, signed_place, acquired_on, in_use_since } = last;
    return { signer_name, signer_title, signed_place, acquired_on, in_use_since };
  }
  const user = db.prepare('SELECT first_name, last_name FROM users WHERE id = ?').get(signerId) as { first_name: string; last_name: string } | undefined;
  const shopRow = db.prepare('SELECT city, went_live_at, created_at FROM establishments WHERE id = ?').get(shop) as { city: string | null; went_live_at: string | null; created_at: string };
  return {
    signer_name: user ? filled(`${user.first_name} ${user.last_name}`) : null,
    signer_title: null,
    signed_place: filled(shopRow.city),
    acquired_on: shopRow.created_at.slice(0, 10),
    in_use_since: shopRow.went_live_at?.slice(0, 10) ?? null,
  };
}

/** The state the settings section shows; `signerId` is the owner reading it, whose name is offered first. */
export function attestationStateOf(db: Db, establishmentId: string, signerId: string): AttestationState {
  const shop = realShopOf(db, establishmentId);
  const version = publisherVersion(db);
  const identity = certifiedIdentityOf(db, shop);
  const signatures = signaturesOf(db, shop);
  const last = signatures[0];
  const reasons = last && version ? outdatedReasons(last, version, identity) : [];
  const status = !version || !attestationApplies(db, shop) ? 'unavailable' : !last ? 'to_sign' : reasons.length > 0 ? 'outdated' : 'signed';
  return {
    status,
    requirement: isExemptRegime(vatRegimeOf(companyIdentityOf(db, shop).vat_regime)) ? 'not_required' : 'required',
    outdated_reasons: status === 'outdated' ? reasons : [],
    licence_number: licenceNumberOf(db, shop),
    version: version ? presentVersion(version) : null,
    identity: { legal_name: identity.legal_name, address: identity.address, site_registration: identity.site_registration },
    missing: missingOf(identity),
    prefill: prefillOf(db, shop, signerId, last),
    history: signatures.map(({ id, signed_at, version_root, signer_name, signer_title }) => ({ id, signed_at, version_root, signer_name, signer_title })),
  };
}

// The attestation's documents: the publisher's part 1, always the same bytes for one version, and
// the two parts together as signed (or as a draft of the signature).

import { CERTIFICATION_TEXTS, type CertificationVersion } from '@tarvo/caisse-core';
import { a4Pages, type A4Line } from '../documents/pdf/pages.ts';
import { writePdf } from '../documents/pdf/writer.ts';
import type { PublisherVersion } from './state.ts';

const TITLE = 'Attestation individuelle de conformité du logiciel de caisse';

function volet1Lines(version: PublisherVersion): A4Line[] {
  return [
    { text: TITLE, bold: true },
    { text: 'CGI art. 286 I 3° bis' },
    { text: '' },
    { text: 'Volet 1 - Éditeur', bold: true },
    { text: `Logiciel Tarvo, version v${version.version_root}.x (${version.version_id})` },
    { text: "L'éditeur atteste que le logiciel satisfait aux conditions d'inaltérabilité, de sécurisation, de conservation et d'archivage des données." },
    { text: `Signé le ${version.signed_on} par ${version.signatory_name}, ${version.signatory_title}` },
  ];
}

export const volet1Pdf = (version: PublisherVersion): Buffer => writePdf(a4Pages(volet1Lines(version)), `${TITLE} - volet 1`);

export interface Volet2Content {
  legal_name: string | null;
  address: string | null;
  company_registration: string | null;
  site_registration: string | null;
  licence_number: string;
  signer_name?: string | undefined;
  signer_title?: string | undefined;
  signed_place?: string | undefined;
  acquired_on?: string | undefined;
  in_use_since?: string | undefined;
  certification_version: CertificationVersion;
  /** Null for a draft, which says so on its face. */
  signed_at: string | null;
}

const shown = (value: string | null | undefined) => value ?? '…';

/** Part 1 followed by the shop's part 2, in one document. */
export function attestationPdf(version: PublisherVersion, content: Volet2Content): Buffer {
  const lines: A4Line[] = [
    ...volet1Lines(version),
    { text: '' },
    { text: content.signed_at ? 'Volet 2 - Utilisateur' : 'Volet 2 - Utilisateur (aperçu, non signé)', bold: true },
    { text: `Raison sociale : ${shown(content.legal_name)}` },
    { text: `Adresse : ${shown(content.address)}` },
    { text: `SIREN : ${shown(content.company_registration)}    SIRET : ${shown(content.site_registration)}` },
    { text: `Numéro de licence : ${content.licence_number}` },
    { text: `Acquis le ${shown(content.acquired_on)}, en service depuis le ${shown(content.in_use_since)}` },
    { text: `Signataire : ${shown(content.signer_name)}, ${shown(content.signer_title)}` },
    { text: `Fait à ${shown(content.signed_place)}${content.signed_at ? `, le ${content.signed_at.slice(0, 10)}` : ''}` },
    { text: CERTIFICATION_TEXTS[content.certification_version] },
  ];
  return writePdf(a4Pages(lines), TITLE);
}

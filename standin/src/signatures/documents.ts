// The files of a signature: the signed copy of a document signed on screen, and the paper form a
// customer signs by hand.

import { createHash } from 'node:crypto';
import { a4Pages, type A4Line } from '../documents/pdf/pages.ts';
import { rgbImageOf } from '../documents/pdf/png-image.ts';
import { writePdf } from '../documents/pdf/writer.ts';
import type { EvidenceRow } from './evidence.ts';
import type { SubjectDocument } from './subjects.ts';

const TEXTS = {
  fr: {
    signedBy: 'Signé par {{name}} le {{date}}',
    guardian: 'Représentant légal : {{name}}',
    image: 'Signature : image PNG de {{bytes}} octets, empreinte SHA-256 {{digest}}',
    erased: 'L’image de la signature a été effacée à la demande du client.',
    evidence: 'Preuve {{id}} · document {{hash}}',
    signer: 'Nom du signataire : ______________________________',
    date: 'Date : ____ / ____ / ________',
    signature: 'Signature :',
    paperSignedBy: 'Signé sur papier par {{name}} le {{date}}',
  },
  en: {
    signedBy: 'Signed by {{name}} on {{date}}',
    guardian: 'Legal guardian: {{name}}',
    image: 'Signature: PNG image of {{bytes}} bytes, SHA-256 digest {{digest}}',
    erased: 'The signature image was erased at the customer’s request.',
    evidence: 'Evidence {{id}} · document {{hash}}',
    signer: 'Name of the signer: ______________________________',
    date: 'Date: ____ / ____ / ________',
    signature: 'Signature:',
    paperSignedBy: 'Signed on paper by {{name}} on {{date}}',
  },
};

const fill = (text: string, values: Record<string, string>) => text.replace(/\{\{(\w+)\}\}/g, (_, name: string) => values[name] ?? '');

const documentLines = (document: SubjectDocument): A4Line[] => [
  { text: document.title, bold: true },
  { text: '' },
  ...document.summary.map((text, index) => ({ text, bold: index === 0 })),
  { text: '' },
  { text: document.consentText },
  { text: '' },
];

/** The signature's image, when it can be drawn, over its size and digest. */
function imageLines(png: Buffer, line: string): A4Line[] {
  const image = rgbImageOf(png);
  return [...(image ? [{ image }] : []), { text: fill(line, { bytes: String(png.length), digest: createHash('sha256').update(png).digest('hex') }) }];
}

/** The document as signed, with who signed it, when, and the signature: its image, size and digest. */
export function signedCopyPdf(document: SubjectDocument, evidence: EvidenceRow): Buffer {
  const texts = TEXTS[document.locale === 'fr' ? 'fr' : 'en'];
  const lines: A4Line[] = [
    ...documentLines(document),
    { text: fill(texts.signedBy, { name: evidence.signer_name ?? '', date: evidence.created_at.slice(0, 10) }), bold: true },
    ...(evidence.guardian_name ? [{ text: fill(texts.guardian, { name: evidence.guardian_name }) }] : []),
    ...(evidence.png && evidence.image_erased === 0 ? imageLines(evidence.png, texts.image) : [{ text: texts.erased }]),
    { text: '' },
    { text: fill(texts.evidence, { id: evidence.id, hash: evidence.snapshot_hash.slice(0, 16) }) },
  ];
  return writePdf(a4Pages(lines), document.title);
}

/** The form to sign by hand: blank, or naming who signed it on paper. */
export function paperFormPdf(document: SubjectDocument, signedOnPaper: EvidenceRow | null): Buffer {
  const texts = TEXTS[document.locale === 'fr' ? 'fr' : 'en'];
  const signer = signedOnPaper
    ? [{ text: fill(texts.paperSignedBy, { name: signedOnPaper.signer_name ?? '', date: signedOnPaper.created_at.slice(0, 10) }), bold: true }]
    : [{ text: texts.signer }, { text: '' }, { text: texts.date }, { text: '' }, { text: texts.signature }];
  return writePdf(a4Pages([...documentLines(document), ...signer]), document.title);
}

import { frenchVatNumberFrom, isValidFrenchVat, isValidSiren, isValidSiret, normaliseNumber } from '../validators.ts';
import { mention, type Mention, type RegistrationField, type RegistrationFieldId, type RegistrationValues } from '../profile.ts';
import { countryProfile, FRENCH_SELLER_IDENTITY } from './base.ts';

const fr = (text: string, reference: string, review: 'verified' | 'needs_review' = 'verified'): Mention =>
  mention({ fr: text }, reference, review);

const fields: Record<RegistrationFieldId, RegistrationField> = {
  registrationNumber: { label: 'SIREN', shown: true, placeholder: '9 chiffres' },
  siteNumber: { label: 'SIRET', shown: true, placeholder: '14 chiffres' },
  registryNumber: { label: 'RCS', shown: false, printsStored: true },
  registryLocality: { label: 'Greffe (RCS)', shown: true, placeholder: 'Paris' },
  activityCode: { label: 'Code NAF/APE', shown: true },
};

const groupSiren = (siren: string): string => normaliseNumber(siren).replace(/(\d{3})(?=\d)/g, '$1 ');

function formatFrenchRegistration(values: RegistrationValues): string[] {
  const text = (id: RegistrationFieldId): string => values[id]?.trim() ?? '';
  const siren = text('registrationNumber');
  const siret = text('siteNumber');
  const registryNumber = text('registryNumber');
  const locality = text('registryLocality');
  const activity = text('activityCode');
  const lines: string[] = [];
  if (registryNumber) {
    if (siret) lines.push(`SIRET ${siret}`);
    else if (siren) lines.push(`SIREN ${siren}`);
    lines.push(locality ? `RCS ${locality} ${registryNumber}` : `RCS ${registryNumber}`);
  } else {
    if (siret) lines.push(`SIRET ${siret}`);
    else if (siren && !locality) lines.push(`SIREN ${siren}`);
    if (siren && locality) lines.push(`RCS ${locality} ${groupSiren(siren)}`);
  }
  if (activity) lines.push(`Code NAF/APE ${activity}`);
  return lines;
}

const legalForms = (
  [
    ['SAS', 'Société par actions simplifiée', ['5710', '57']],
    ['SASU', 'Société par actions simplifiée unipersonnelle', ['5720']],
    ['SARL', 'Société à responsabilité limitée', ['5499', '54']],
    ['EURL', 'Entreprise unipersonnelle à responsabilité limitée', ['5498']],
    ['EI', 'Entreprise individuelle', ['1000']],
    ['SA', 'Société anonyme', ['5599', '5699', '55', '56']],
    ['SNC', 'Société en nom collectif', ['5202']],
    ['SCI', 'Société civile immobilière', ['6540']],
    ['SC', 'Société civile', ['6599']],
    ['SELARL', "Société d'exercice libéral à responsabilité limitée", ['5485']],
    ['SELAS', "Société d'exercice libéral par actions simplifiée", ['5785']],
    ['SCS', 'Société en commandite simple', ['5306']],
    ['SCA', 'Société en commandite par actions', ['5308']],
    ['SCM', 'Société civile de moyens', ['6589']],
    ['SCOP', 'Société coopérative de production', ['5458', '5558', '5658']],
    ['GIE', "Groupement d'intérêt économique", ['6220']],
    ['Association', 'Association déclarée', ['9220']],
  ] as const
).map(([short, name, registryCodes]) => ({ short, name, registryCodes }));

// Localities of the commercial courts (and of the courts keeping the register in Alsace-Moselle
// and overseas), as the registration form offers them.
const registries = [
  'Agen', 'Aix-en-Provence', 'Ajaccio', 'Albi', 'Alençon', 'Amiens', 'Angers', 'Angoulême', 'Annecy', 'Antibes',
  'Arras', 'Auch', 'Aurillac', 'Auxerre', 'Avignon', 'Bar-le-Duc', 'Basse-Terre', 'Bastia', 'Bayonne', 'Beauvais',
  'Belfort', 'Bergerac', 'Bernay', 'Besançon', 'Béziers', 'Blois', 'Bobigny', 'Bordeaux', 'Boulogne-sur-Mer',
  'Bourg-en-Bresse', 'Bourges', 'Brest', 'Brive', 'Caen', 'Cahors', 'Cannes', 'Carcassonne', 'Cayenne',
  'Châlons-en-Champagne', 'Chalon-sur-Saône', 'Chambéry', 'Chartres', 'Châteauroux', 'Chaumont', 'Cherbourg',
  'Clermont-Ferrand', 'Colmar', 'Compiègne', 'Coutances', 'Créteil', 'Dax', 'Dieppe', 'Dijon', 'Douai',
  'Draguignan', 'Dunkerque', 'Épinal', 'Évreux', 'Évry', 'Fort-de-France', 'Fréjus', 'Gap', 'Grasse', 'Grenoble',
  'Guéret', 'La Roche-sur-Yon', 'La Rochelle', 'Laval', 'Le Havre', 'Le Mans', 'Le Puy-en-Velay', 'Libourne',
  'Lille Métropole', 'Limoges', 'Lisieux', 'Lons-le-Saunier', 'Lorient', 'Lyon', 'Mâcon', 'Mamoudzou', 'Manosque',
  'Marseille', 'Meaux', 'Melun', 'Mende', 'Metz', 'Montauban', 'Mont-de-Marsan', 'Montpellier', 'Mulhouse',
  'Nancy', 'Nanterre', 'Nantes', 'Narbonne', 'Nevers', 'Nice', 'Nîmes', 'Niort', 'Orléans', 'Paris', 'Pau',
  'Périgueux', 'Perpignan', 'Pointe-à-Pitre', 'Poitiers', 'Pontoise', 'Quimper', 'Reims', 'Rennes', 'Roanne',
  'Rodez', 'Romans-sur-Isère', 'Rouen', 'Saint-Brieuc', 'Saint-Denis de la Réunion', 'Saint-Étienne', 'Saint-Malo',
  'Saint-Nazaire', 'Saint-Pierre de la Réunion', 'Saint-Quentin', 'Saintes', 'Salon-de-Provence', 'Sarreguemines',
  'Saverne', 'Sedan', 'Sens', 'Strasbourg', 'Tarascon', 'Thionville', 'Toulon', 'Toulouse', 'Tours', 'Troyes',
  'Valenciennes', 'Vannes', 'Versailles', 'Vesoul', 'Vienne', 'Villefranche-Tarare',
];

export const FRANCE = countryProfile(
  {
    code: 'FR',
    officialLocales: ['fr'],
    currency: 'EUR',
    timezone: 'Europe/Paris',
    previewRates: [20, 5.5],
    fiscalSchemes: ['Logiciel de caisse certifié (art. 286, I-3° bis du CGI)'],
    registrationNumberLabel: 'SIREN',
    vatNumberLabel: 'N° TVA',
    usedGoods: {
      register: 'required',
      tradeIns: 'offered',
      identityFields: FRENCH_SELLER_IDENTITY,
      retentionYears: 10,
      resaleScheme: 'margin',
      references: [{ reference: 'art. 321-7 et R321-3 du code pénal', review: 'verified' }],
    },
    trainingMarking: ['SIMULATION', 'FACTICE'],
  },
  {
    registration: {
      fields,
      format: formatFrenchRegistration,
      validateRegistrationNumber: isValidSiren,
      validateSiteNumber: isValidSiret,
    },
    company: { legalForms, registries, vatNumberFrom: frenchVatNumberFrom },
    vat: {
      numberLabel: fr('N° TVA', 'art. 242 nonies A du CGI, annexe II'),
      templateRates: { standard: 20, reduced: 5.5, bicycle_repair: 20 },
      validateNumber: isValidFrenchVat,
      regimes: [
        { id: 'standard', label: 'Assujetti', exempt: false, exemptionMention: null },
        {
          id: 'small_business_exempt',
          label: 'Franchise en base (art. 293 B du CGI)',
          exempt: true,
          exemptionMention: fr('TVA non applicable, art. 293 B du CGI', 'art. 293 B du CGI'),
        },
        { id: 'reel_simplifie', label: 'Réel simplifié', exempt: false, exemptionMention: null },
        { id: 'reel_normal', label: 'Réel normal', exempt: false, exemptionMention: null },
        { id: 'other', label: 'Autre', exempt: false, exemptionMention: null },
      ],
      marginSchemeMention: fr("Régime particulier - Biens d'occasion", 'art. 297 E du CGI'),
      cashAccountingMention: null,
      debitsOptionMention: fr("Option pour le paiement de la taxe d'après les débits", 'art. 242 nonies A, 13° de l’annexe II du CGI'),
      operationCategoryMention: {
        goods: fr('Opérations constituées exclusivement de livraisons de biens', 'art. 242 nonies A de l’annexe II du CGI'),
        services: fr('Opérations constituées exclusivement de prestations de services', 'art. 242 nonies A de l’annexe II du CGI'),
        mixed: fr(
          'Opérations constituées de livraisons de biens et de prestations de services',
          'art. 242 nonies A de l’annexe II du CGI',
        ),
      },
      treatments: [
        { treatment: 'eu_b2b_goods', mention: fr('Exonération de TVA, article 262 ter I du CGI', 'art. 262 ter I du CGI'), buyerNumberLine: true },
        { treatment: 'export', mention: fr('Exonération de TVA, article 262 I du CGI', 'art. 262 I du CGI'), buyerNumberLine: false },
        {
          treatment: 'eu_reverse_charge_services',
          mention: fr('Autoliquidation, article 283-2 du CGI', 'art. 283-2 du CGI ; art. 196 de la directive 2006/112/CE'),
          buyerNumberLine: true,
        },
        {
          treatment: 'non_eu_b2b_services',
          mention: fr('TVA non applicable, article 259-1 du CGI', 'art. 259-1 du CGI'),
          buyerNumberLine: false,
        },
        {
          treatment: 'diplomatic',
          mention: fr('Exonération de TVA, article 262 II 4° du CGI', 'art. 262 II 4° du CGI', 'needs_review'),
          buyerNumberLine: false,
        },
      ],
    },
    mentions: {
      recoveryIndemnity: {
        text: fr(
          'Indemnité forfaitaire pour frais de recouvrement en cas de retard de paiement : {0} (art. D441-5 du code de commerce).',
          'art. L441-10 et D441-5 du code de commerce',
        ),
        amounts: [{ amountCents: 4000, currency: 'EUR' }],
      },
      legalWarranty: fr(
        "Ce bien bénéficie auprès du vendeur d'une garantie légale de conformité d'une durée minimale de deux ans à compter de sa remise au consommateur.",
        'art. L217-3 et suivants du code de la consommation',
      ),
      withoutPrejudice: fr(
        "Cette garantie commerciale s'applique sans préjudice de la garantie légale de conformité et de la garantie des vices cachés (art. 1641 à 1649 du code civil).",
        'art. L217-22 du code de la consommation',
      ),
      earlyPaymentDiscount: fr('Escompte pour paiement anticipé : néant.', 'art. L441-9 du code de commerce'),
      consumerMediation: true,
      producerResponsibility: true,
      repairBonus: true,
      shareCapital: true,
    },
    fiscal: { review: 'verified' },
    cashLimit: { amountCents: 100000, currency: 'EUR', reference: 'art. D112-3 du code monétaire et financier', review: 'verified' },
    ageRestriction: {
      alcohol: { minimumAge: 18, reference: 'art. L3342-1 du code de la santé publique', review: 'verified' },
      tobacco: { minimumAge: 18, reference: 'art. L3512-12 du code de la santé publique', review: 'verified' },
      adult: { minimumAge: 18, reference: 'art. 227-24 du code pénal', review: 'needs_review' },
    },
    priceReductionReference: { reference: 'art. L112-1-1 du code de la consommation', review: 'verified' },
    training: { supervisorRequired: true, reference: 'BOI-TVA-DECLA-30-10-30', review: 'needs_review' },
  },
);

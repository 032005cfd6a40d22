// The maker's help articles as the stand-in serves them: a handful, in French and in English (the
// other interface languages read the English ones), enough to show every kind of block.

import type { HelpArticle, HelpBlock, HelpInline } from '@tarvo/caisse-core';

const text = (value: string): HelpInline => ({ type: 'text', text: value });
const strong = (value: string): HelpInline => ({ type: 'strong', text: value });
const paragraph = (...inlines: HelpInline[]): HelpBlock => ({ type: 'paragraph', inlines });
const steps = (...items: string[]): HelpBlock => ({ type: 'steps', items: items.map((item) => ({ inlines: [text(item)], blocks: [] })) });
const heading = (value: string): HelpBlock => ({ type: 'heading', level: 2, text: value });

type Language = 'fr' | 'en';

const french: HelpArticle[] = [
  {
    ref: 'vendre/premiere-vente',
    title: 'Faire une première vente',
    rubric: 'Vendre',
    short_answer: 'Scannez ou cherchez l’article, puis encaissez avec le bouton Encaisser.',
    keywords: ['vente', 'vendre', 'encaisser', 'ticket', 'scanner'],
    headings: ['Ajouter les articles', 'Encaisser'],
    body: [
      heading('Ajouter les articles'),
      paragraph(text('Scannez le code-barres ou tapez le nom de l’article dans le champ de recherche de la caisse.')),
      heading('Encaisser'),
      steps('Appuyez sur Encaisser.', 'Choisissez le moyen de paiement.', 'Remettez le ticket au client.'),
      { type: 'callout', blocks: [paragraph(text('La caisse doit être '), strong('ouverte'), text(' avant la première vente du jour.'))] },
      { type: 'ref-link', ref: 'caisse/ouvrir-caisse' },
    ],
    see_also: ['vendre/remise', 'caisse/ouvrir-caisse'],
  },
  {
    ref: 'vendre/remise',
    title: 'Faire une remise sur une ligne',
    rubric: 'Vendre',
    short_answer: 'Touchez la ligne du ticket, puis saisissez la remise en pourcentage ou en montant.',
    keywords: ['remise', 'réduction', 'rabais', 'promotion'],
    headings: ['Remise sur une ligne', 'Plafond de remise'],
    body: [
      heading('Remise sur une ligne'),
      paragraph(text('Touchez la ligne, puis choisissez '), strong('Remise'), text('.')),
      heading('Plafond de remise'),
      paragraph(text('Chaque opérateur a un plafond fixé par le responsable, dans '), { type: 'code', text: 'Réglages → Utilisateurs' }, text('.')),
    ],
    see_also: ['vendre/premiere-vente'],
  },
  {
    ref: 'caisse/ouvrir-caisse',
    title: 'Ouvrir la caisse le matin',
    rubric: 'Caisse',
    short_answer: 'Comptez le fond de caisse et saisissez-le à l’ouverture.',
    keywords: ['ouvrir', 'ouverture', 'fond de caisse', 'matin'],
    headings: ['Compter le fond'],
    body: [
      heading('Compter le fond'),
      { type: 'list', ordered: false, items: [{ inlines: [text('Les billets')], blocks: [] }, { inlines: [text('Les pièces')], blocks: [] }] },
      { type: 'image', src: 'https://help.tarvo.test/images/ouverture.png', alt: 'La fenêtre d’ouverture de caisse' },
    ],
    see_also: ['caisse/cloture'],
  },
  {
    ref: 'caisse/cloture',
    title: 'Clôturer la journée',
    rubric: 'Caisse',
    short_answer: 'Fermez la caisse en comptant le tiroir, puis lancez la clôture Z.',
    keywords: ['clôture', 'clôturer', 'fin de journée', 'fermer', 'z'],
    headings: ['Compter le tiroir', 'La clôture Z'],
    body: [
      heading('Compter le tiroir'),
      paragraph(text('Comptez les espèces du tiroir : l’écart est scellé dans le journal.')),
      heading('La clôture Z'),
      paragraph(text('La clôture scelle la journée ; elle ne peut plus être modifiée.')),
    ],
    see_also: ['caisse/ouvrir-caisse'],
  },
  {
    ref: 'compte/mot-de-passe',
    title: 'Changer de mot de passe',
    rubric: 'Compte',
    short_answer: 'Depuis l’écran de connexion, choisissez « Mot de passe oublié ? » et suivez le code reçu par e-mail.',
    keywords: ['mot de passe', 'connexion', 'oublié', 'identifiant'],
    headings: ['Mot de passe oublié'],
    body: [
      heading('Mot de passe oublié'),
      paragraph(text('Un code valable une heure arrive par e-mail. Sans e-mail, écrivez à '), { type: 'link', href: 'mailto:assistance@tarvo.test?subject=Mot%20de%20passe', text: 'l’assistance' }, text('.')),
      paragraph(text('Conseils de sécurité : '), { type: 'link', href: 'https://help.tarvo.test/securite', text: 'bien choisir son mot de passe' }, text('.')),
    ],
    see_also: ['compte/code-operateur'],
  },
  {
    ref: 'compte/code-operateur',
    title: 'Prendre le comptoir avec son code',
    rubric: 'Compte',
    short_answer: 'Verrouillez la caisse, puis la personne suivante tape son code opérateur à quatre chiffres.',
    keywords: ['code', 'pin', 'opérateur', 'verrouiller', 'comptoir'],
    headings: ['Verrouiller', 'Reprendre la caisse'],
    body: [
      heading('Verrouiller'),
      paragraph(text('Le bouton '), strong('Verrouiller'), text(' de la barre du haut garde la boutique ouverte.')),
      heading('Reprendre la caisse'),
      paragraph(text('Tapez votre code à quatre chiffres.')),
    ],
    see_also: ['compte/mot-de-passe'],
  },
];

// The English articles keep the French references: an article is one whatever its language.
const english: HelpArticle[] = [
  {
    ...french[0]!,
    title: 'Making a first sale',
    rubric: 'Selling',
    short_answer: 'Scan or search for the item, then take the payment with the Checkout button.',
    keywords: ['sale', 'sell', 'checkout', 'receipt', 'scan'],
    headings: ['Adding items', 'Taking the payment'],
    body: [
      heading('Adding items'),
      paragraph(text('Scan the barcode or type the item’s name in the till’s search field.')),
      heading('Taking the payment'),
      steps('Press Checkout.', 'Choose the payment method.', 'Hand the receipt to the customer.'),
      { type: 'callout', blocks: [paragraph(text('The register must be '), strong('open'), text(' before the first sale of the day.'))] },
      { type: 'ref-link', ref: 'caisse/ouvrir-caisse' },
    ],
  },
  {
    ...french[1]!,
    title: 'Discounting a line',
    rubric: 'Selling',
    short_answer: 'Touch the ticket line, then enter the discount as a percentage or an amount.',
    keywords: ['discount', 'reduction', 'rebate', 'promotion'],
    headings: ['Discount on a line', 'Discount ceiling'],
    body: [
      heading('Discount on a line'),
      paragraph(text('Touch the line, then choose '), strong('Discount'), text('.')),
      heading('Discount ceiling'),
      paragraph(text('Each operator has a ceiling set by the manager, in '), { type: 'code', text: 'Settings → Users' }, text('.')),
    ],
  },
  {
    ...french[2]!,
    title: 'Opening the register in the morning',
    rubric: 'Register',
    short_answer: 'Count the float and enter it when opening.',
    keywords: ['open', 'opening', 'float', 'morning'],
    headings: ['Counting the float'],
    body: [
      heading('Counting the float'),
      { type: 'list', ordered: false, items: [{ inlines: [text('The notes')], blocks: [] }, { inlines: [text('The coins')], blocks: [] }] },
      { type: 'image', src: 'https://help.tarvo.test/images/opening.png', alt: 'The register opening window' },
    ],
  },
  {
    ...french[3]!,
    title: 'Closing the day',
    rubric: 'Register',
    short_answer: 'Close the register by counting the drawer, then run the Z closure.',
    keywords: ['closure', 'close', 'end of day', 'z'],
    headings: ['Counting the drawer', 'The Z closure'],
    body: [
      heading('Counting the drawer'),
      paragraph(text('Count the cash in the drawer: the variance is sealed in the journal.')),
      heading('The Z closure'),
      paragraph(text('The closure seals the day; it can no longer be changed.')),
    ],
  },
  {
    ...french[4]!,
    title: 'Changing your password',
    rubric: 'Account',
    short_answer: 'On the sign-in screen, choose “Forgotten password?” and follow the code sent by e-mail.',
    keywords: ['password', 'sign in', 'forgotten', 'login'],
    headings: ['Forgotten password'],
    body: [
      heading('Forgotten password'),
      paragraph(text('A code valid for one hour arrives by e-mail. Without e-mail, write to '), { type: 'link', href: 'mailto:assistance@tarvo.test?subject=Password', text: 'support' }, text('.')),
      paragraph(text('Security advice: '), { type: 'link', href: 'https://help.tarvo.test/security', text: 'choosing a good password' }, text('.')),
    ],
  },
  {
    ...french[5]!,
    title: 'Taking the counter with your code',
    rubric: 'Account',
    short_answer: 'Lock the till, then the next person types their four-digit operator code.',
    keywords: ['code', 'pin', 'operator', 'lock', 'counter'],
    headings: ['Locking', 'Taking the till back'],
    body: [
      heading('Locking'),
      paragraph(text('The '), strong('Lock'), text(' button of the top bar keeps the shop open.')),
      heading('Taking the till back'),
      paragraph(text('Type your four-digit code.')),
    ],
  },
];

/** The articles a reader of `language` (an interface language) gets: French in French, English otherwise. */
export function helpArticles(language: string): readonly HelpArticle[] {
  const chosen: Language = language === 'fr' ? 'fr' : 'en';
  return chosen === 'fr' ? french : english;
}

import { describe, expect, it } from 'vitest';
import type { CartScreen, DisplayReceipt, PaymentScreen } from '../protocol';
import { choiceButtons, doneView, FRESH_DONE_PROGRESS, type DoneProgress } from './done-rules';
import { bigFigureSize, cartFigure, checkMarkSize, paymentFigure, reductionPercent, thanksSize } from './figures';
import { applyEmailDomain, capitaliseName, emailKeyboard, nameKeyboard, typeEmailKey, typeNameKey } from './keyboards';
import { finishDraft } from './self-entry-draft';

const cart: CartScreen = {
  type: 'cart',
  kind: 'sale',
  lines: [],
  totals: { reductions: [], ecoPartCents: 0, subtotalCents: 5000, totalTtcCents: 5000 },
};
const returned = (toCollectCents: number | null, owedCents = 0) => ({ refundCents: 3000, newTotalCents: 5000, toCollectCents, owedCents });
const payment = (change: Partial<PaymentScreen>): PaymentScreen => ({
  ...cart,
  type: 'payment',
  dueCents: 5000,
  paidCents: 0,
  remainingCents: 5000,
  changeCents: 0,
  receivedCents: 0,
  terminalPending: false,
  terminalPendingCents: 0,
  payments: [],
  ...change,
});
const cash = { key: 'pay-0', method: 'cash', amountCents: 2000, cardLast4: null };

describe('the big figure', () => {
  it.each([
    ['a sale', cart, { label: 'total', cents: 5000, ecoNote: true }],
    ['an exchange the shop owes', { ...cart, kind: 'exchange', returned: returned(null, 1200) }, { label: 'exchange_owed', cents: 1200 }],
    ['an exchange to collect', { ...cart, kind: 'exchange', returned: returned(800) }, { label: 'exchange_to_collect', cents: 800 }],
    ['a return', { ...cart, kind: 'return', returned: returned(null) }, { label: 'return_amount', cents: 3000 }],
    ['a trade-in', { ...cart, tradeIn: { objects: [], toCollectCents: 4100 } }, { label: 'payment_remaining', cents: 4100 }],
  ] as [string, CartScreen, object][])('of the cart: %s', (_, screen, figure) => {
    expect(cartFigure(screen)).toEqual(figure);
  });

  it.each([
    ['a card to present comes first', payment({ terminalPending: true, terminalPendingCents: 3000, changeCents: 500, payments: [cash] }), 'pay_card_pending', 3000],
    ['then the change', payment({ changeCents: 500, payments: [cash, cash] }), 'payment_change', 500],
    ['then what is left once paid in part', payment({ remainingCents: 3000, payments: [cash] }), 'payment_remaining', 3000],
    ['else what is due, with the prompt', payment({}), 'payment_due', 5000],
    ['a trade-in before payment', payment({ tradeIn: { objects: [], toCollectCents: 4100 } }), 'payment_remaining', 5000],
    ['an exchange owed before payment', payment({ kind: 'exchange', returned: returned(null, 700) }), 'exchange_owed', 5000],
  ] as const)('of the payment: %s', (_, screen, label, cents) => {
    expect(paymentFigure(screen)).toMatchObject({ label, cents });
  });

  it('prompts the customer except for returns, and notes the eco-participation only before any payment', () => {
    expect(paymentFigure(payment({}))).toMatchObject({ prompt: true, ecoNote: true });
    expect(paymentFigure(payment({ kind: 'return', returned: returned(null) }))).toMatchObject({ label: 'return_amount', prompt: false });
    expect(paymentFigure(payment({ payments: [cash] })).ecoNote).toBeUndefined();
  });

  it.each([
    ['99,00\u202f€', 104],
    ['1\u202f963,98\u202f€', 104],
    ['12\u202f345,67\u202f€', 104],
    ['123\u202f456,78\u202f€', 80],
    ['1\u202f234\u202f567,89\u202f€', 64],
  ])('%s is drawn at %d units', (formatted, size) => {
    expect(bigFigureSize(formatted)).toBe(size);
  });

  it.each([
    [900, 6000, 15],
    [1000, 3000, 33.3],
    [1, 3, 33.3],
    [0, 6000, null],
    [500, 0, null],
  ])('a reduction of %d on %d shows %s %%', (reduction, gross, percent) => {
    expect(reductionPercent(reduction, gross)).toBe(percent);
  });

  it('sizes the thanks screen by what shares it', () => {
    expect([0, 1, 2, 3].map(checkMarkSize)).toEqual([120, 72, null, null]);
    expect(['Merci !', 'Merci et à bientôt !', 'Merci de votre visite, à très bientôt !'].map(thanksSize)).toEqual([120, 96, 72]);
  });
});

const receipt = (change: Partial<DisplayReceipt>): DisplayReceipt => ({
  offered: ['none', 'print', 'email', 'qr'],
  mode: null,
  qrUrl: null,
  email: null,
  consentOffered: false,
  ...change,
});
const did = (change: Partial<DoneProgress>): DoneProgress => ({ ...FRESH_DONE_PROGRESS, ...change });

describe('the done screen', () => {
  it.each([
    ['the QR screen once the address is ready', receipt({ mode: 'qr', qrUrl: 'https://r.example/t' }), did({}), 'qr'],
    ['thanks after "done" on the QR screen', receipt({ mode: 'qr', qrUrl: 'https://r.example/t' }), did({ qrDone: true }), 'thanks'],
    ['a wait while the QR address is made', receipt({ mode: 'qr' }), did({ choiceSent: true }), 'wait-qr'],
    ['the entry when the cashier chose e-mail', receipt({ mode: 'email' }), did({}), 'email-entry'],
    ['the verify wait once an address was sent', receipt({ mode: 'email' }), did({ emailSubmitted: true }), 'wait-verify'],
    ['the generic wait after a cancelled entry', receipt({ mode: 'email' }), did({ entryCancelled: true }), 'wait-generic'],
    ['the generic wait when e-mail is not offered', receipt({ mode: 'email', offered: ['none', 'print'] }), did({}), 'wait-generic'],
    ['sent', receipt({ mode: 'email', email: { address: 'a@b.fr', state: 'sent' } }), did({ editing: true }), 'sent'],
    ['sending, even while editing', receipt({ mode: 'email', email: { address: 'a@b.fr', state: 'sending' } }), did({ editing: true }), 'wait-sending'],
    ['the entry again while editing', receipt({ mode: 'email', email: { address: 'a@b.fr', state: 'failed' } }), did({ editing: true }), 'email-entry'],
    ['the verify wait when sending failed', receipt({ mode: 'email', email: { address: 'a@b.fr', state: 'failed' } }), did({}), 'wait-verify'],
    ['the verify wait for the cashier', receipt({ mode: 'email', email: { address: 'a@b.fr', state: 'awaiting-cashier' } }), did({}), 'wait-verify'],
    ['the choice', receipt({}), did({}), 'choice'],
    ['the entry from the choice', receipt({}), did({ entering: true }), 'email-entry'],
    ['the generic wait after a choice', receipt({}), did({ choiceSent: true }), 'wait-generic'],
    ['the verify wait after an address from the choice', receipt({}), did({ choiceSent: true, emailSubmitted: true }), 'wait-verify'],
    ['thanks when nothing is offered', receipt({ offered: [] }), did({}), 'thanks'],
    ['thanks once printed', receipt({ mode: 'print' }), did({ choiceSent: true }), 'thanks'],
  ])('%s', (_, state, progress, view) => {
    expect(doneView(state, progress)).toBe(view);
  });

  it('orders the choice buttons print, e-mail, QR, none whatever the till order', () => {
    expect(choiceButtons(['email', 'print'])).toEqual(['print', 'email']);
    expect(choiceButtons(['none', 'print', 'email', 'qr'])).toEqual(['print', 'email', 'qr', 'none']);
  });
});

describe('keyboards', () => {
  it.each([
    ['fr', ['qsdfghjklm', 'wxcvbn\'-'], 'wxcvbn@'],
    ['de', ["asdfghjkl'", 'yxcvbnm-'], 'yxcvbnm'],
    ['en', ["asdfghjkl'", 'zxcvbnm-'], 'zxcvbnm'],
  ])('in %s, "\'" and "@" go where there is room', (language, nameRows, emailThird) => {
    expect(nameKeyboard(language).rows.slice(1).map((row) => row.join(''))).toEqual(nameRows);
    expect(emailKeyboard(language)[3]!.join('')).toBe(emailThird);
  });

  it.each([
    ['jean-pierre', 'Jean-Pierre', 'fr'],
    ["o'connor", "O'Connor", 'en'],
    ['marie claire', 'Marie Claire', 'fr'],
    ['ßandra', 'ßandra', 'de'],
    ['élise', 'Élise', 'fr'],
    ['istanbul', 'Istanbul', 'en'],
  ])('types %s on the names keyboard as %s', (typed, shown, language) => {
    expect([...typed].reduce((text, key) => typeNameKey(text, key, false, language), '')).toBe(shown);
  });

  it('lets shift swap the capital of the next letter, and refuses leading and double spaces and a 61st character', () => {
    expect(typeNameKey('', 'a', true, 'fr')).toBe('a');
    expect(typeNameKey('An', 'n', true, 'fr')).toBe('AnN');
    expect(typeNameKey('', ' ', false, 'fr')).toBe('');
    expect(typeNameKey('Ann ', ' ', false, 'fr')).toBe('Ann ');
    expect(typeNameKey('a'.repeat(60), 'b', false, 'fr')).toHaveLength(60);
  });

  it.each([
    ['  jean-pierre  ', 'Jean-Pierre'],
    ["d'artagnan", "D'Artagnan"],
    ['anne  marie', 'Anne  Marie'],
    ['mcdonald', 'Mcdonald'],
  ])('capitalises %j as %j when sent', (name, sent) => {
    expect(capitaliseName(name, 'fr')).toBe(sent);
  });

  it('types e-mail addresses in lower case with one "@" and domain keys after the local part', () => {
    expect([...'Marie@@X.fr'].reduce(typeEmailKey, '')).toBe('marie@x.fr');
    expect(typeEmailKey('marie', 'é')).toBe('marie');
    expect(applyEmailDomain('marie@gm', 'gmail.com')).toBe('marie@gmail.com');
    expect(applyEmailDomain('marie', 'orange.fr')).toBe('marie@orange.fr');
    expect(applyEmailDomain('', 'orange.fr')).toBe('');
    expect(applyEmailDomain('@ora', 'orange.fr')).toBe('@ora');
  });
});

describe('finishing the contact form', () => {
  const blank = { firstName: '', lastName: '', email: '', phoneCountry: 'FR', phoneNational: '', marketingOptIn: false, field: 'phone' as const };
  it.each([
    ['only a phone number', { phoneNational: '0612345678' }, { draft: { ...blank, phoneNational: '0612345678' } }],
    ['nothing at all', { firstName: '  ' }, { error: 'self_entry_empty' }],
    ['a faulty e-mail', { email: 'marie@', firstName: 'marie' }, { error: 'email_invalid', field: 'email' }],
    [
      'names in lower case',
      { firstName: ' jean-luc ', lastName: "d'arc", email: ' jl@exemple.fr ' },
      { draft: { ...blank, firstName: 'Jean-Luc', lastName: "D'Arc", email: 'jl@exemple.fr' } },
    ],
  ])('%s', (_, change, outcome) => {
    expect(finishDraft({ ...blank, ...change }, 'fr')).toEqual(outcome);
  });
});

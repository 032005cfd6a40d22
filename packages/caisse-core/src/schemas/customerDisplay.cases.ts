/**
 * Cases of the shop's display record with the code each gives, shared by the core's tests and the
 * service's, so the interface's check and the service's answer can never drift apart.
 */
import type { CustomerDisplayBody } from './customerDisplay.ts';

export const VALID_CUSTOMER_DISPLAY_BODY: CustomerDisplayBody = {
  welcome_line_1: 'Bienvenue chez Cycles Démo',
  welcome_line_2: null,
  thanks_message: 'Merci et à bientôt',
  review_url: 'https://avis.example/cycles',
  review_caption: 'Votre avis compte',
  offer_self_entry: true,
  offer_language_menu: false,
  offer_receipt_email: true,
  offer_receipt_qr: true,
};

export interface CustomerDisplayCase {
  name: string;
  patch: Record<string, unknown>;
  /** The refusal's code, or null for a record the service stores. */
  code: string | null;
}

const url500 = `https://a.example/${'x'.repeat(500 - 'https://a.example/'.length)}`;

export const CUSTOMER_DISPLAY_CASES: readonly CustomerDisplayCase[] = [
  { name: 'a welcome line of 60 code points', patch: { welcome_line_1: 'é'.repeat(60) }, code: null },
  { name: 'a welcome line of 61 code points', patch: { welcome_line_1: 'e'.repeat(61) }, code: 'CUSTOMER_DISPLAY_WELCOME_INVALID' },
  { name: 'an emoji counts as one code point', patch: { welcome_line_2: `${'a'.repeat(59)}🚲` }, code: null },
  { name: 'blanks around a text do not count', patch: { welcome_line_2: `  ${'a'.repeat(60)}  ` }, code: null },
  { name: 'a line break inside a welcome line', patch: { welcome_line_2: 'Bonjour\nà vous' }, code: 'CUSTOMER_DISPLAY_WELCOME_INVALID' },
  { name: 'a delete character in the thanks', patch: { thanks_message: 'Merci\u007f' }, code: 'CUSTOMER_DISPLAY_THANKS_INVALID' },
  { name: 'a thanks of 40 code points', patch: { thanks_message: 'm'.repeat(40) }, code: null },
  { name: 'a thanks of 41 code points', patch: { thanks_message: 'm'.repeat(41) }, code: 'CUSTOMER_DISPLAY_THANKS_INVALID' },
  { name: 'a caption of 61 code points', patch: { review_caption: 'c'.repeat(61) }, code: 'CUSTOMER_DISPLAY_REVIEW_CAPTION_INVALID' },
  { name: 'an http address', patch: { review_url: 'http://avis.example/cycles' }, code: 'CUSTOMER_DISPLAY_REVIEW_URL_INVALID' },
  { name: 'an address with a space', patch: { review_url: 'https://avis.example/mon avis' }, code: 'CUSTOMER_DISPLAY_REVIEW_URL_INVALID' },
  { name: 'an address with no host', patch: { review_url: 'https:///x' }, code: 'CUSTOMER_DISPLAY_REVIEW_URL_INVALID' },
  { name: 'an address of 500 code points', patch: { review_url: url500 }, code: null },
  { name: 'an address of 501 code points', patch: { review_url: `${url500}x` }, code: 'CUSTOMER_DISPLAY_REVIEW_URL_INVALID' },
  { name: 'a caption without an address', patch: { review_url: null }, code: 'CUSTOMER_DISPLAY_REVIEW_INCOMPLETE' },
  { name: 'an address without a caption', patch: { review_caption: '   ' }, code: 'CUSTOMER_DISPLAY_REVIEW_INCOMPLETE' },
  { name: 'neither address nor caption', patch: { review_url: '', review_caption: null }, code: null },
  { name: 'a text that is a number', patch: { welcome_line_1: 12 }, code: 'CUSTOMER_DISPLAY_WELCOME_INVALID' },
  { name: 'an offer that is not a boolean', patch: { offer_receipt_qr: 'yes' }, code: 'CUSTOMER_DISPLAY_OFFER_INVALID' },
];

import { describe, expect, it } from 'vitest';
import { DEFAULT_DISPLAY_SHOP_SETTINGS } from '../protocol';
import { displayShopSettingsOf, type CustomerDisplayRecord } from './shop-settings';

const RECORD: CustomerDisplayRecord = {
  welcome_line_1: '  Bonjour  ',
  welcome_line_2: '   ',
  thanks_message: null,
  review_url: ' https://avis.example/cycles ',
  review_caption: ' Votre avis ',
  offer_self_entry: false,
  offer_language_menu: true,
  offer_receipt_email: false,
  offer_receipt_qr: true,
};

describe('the shop settings the displays receive', () => {
  it('trims texts, empties become null, switches as stored', () => {
    expect(displayShopSettingsOf(RECORD)).toEqual({
      welcomeLine1: 'Bonjour',
      welcomeLine2: null,
      thanksMessage: null,
      reviewUrl: 'https://avis.example/cycles',
      reviewCaption: 'Votre avis',
      offerSelfEntry: false,
      offerLanguageMenu: true,
      offerReceiptEmail: false,
      offerReceiptQr: true,
    });
  });

  const long = (count: number, unit: string) => `https://a.example/${unit.repeat(count)}`;
  it.each([
    ['plain http', 'http://avis.example', false],
    ['no host', 'https:///path', false],
    ['a query for host', 'https://?q', false],
    ['a space', 'https://avis example.fr', false],
    ['unparseable', 'https://[bad', false],
    ['over 500 code points', long(490, 'x'), false],
    ['500 code points of astral characters', long(482, '😀'), true],
    ['with a fragment', 'https://avis.example/#top', true],
  ])('keeps the review link (%s) only when valid, and its caption only with it', (_name, url, valid) => {
    const settings = displayShopSettingsOf({ ...RECORD, review_url: url });
    expect([settings.reviewUrl, settings.reviewCaption]).toEqual(valid ? [url, 'Votre avis'] : [null, null]);
  });

  it('gives the defaults without a record', () => {
    expect(displayShopSettingsOf(null)).toEqual(DEFAULT_DISPLAY_SHOP_SETTINGS);
  });
});

import { describe, expect, it } from 'vitest';
import { counterOf, draftOf, previewSettingsOf, refusalTarget, reviewProblems, tabOfField, withinLimit, type CustomDraft } from './display-custom.logic.ts';

const draft = (patch: Partial<CustomDraft>) => ({ ...draftOf(null), ...patch });

describe('shop display texts section rules', () => {
  it('starts from no record with every text empty and every switch on', () => {
    expect(draftOf(null)).toEqual({
      welcome_line_1: '', welcome_line_2: '', thanks_message: '', review_caption: '', review_url: '',
      offer_self_entry: true, offer_language_menu: true, offer_receipt_email: true, offer_receipt_qr: true,
    });
  });

  it.each([
    ['welcome_line_1', 47, null],
    ['welcome_line_1', 48, { count: 48, max: 60 }],
    ['thanks_message', 32, { count: 32, max: 40 }],
    ['review_url', 399, null],
  ] as const)('the counter of %s at %i code points is %j', (field, length, expected) => {
    expect(counterOf(field, 'é'.repeat(length))).toEqual(expected);
  });

  it('cuts typing at the limit in code points, never inside an emoji', () => {
    expect(withinLimit('thanks_message', `${'a'.repeat(39)}🚲🚲`)).toBe(`${'a'.repeat(39)}🚲`);
    expect(withinLimit('thanks_message', 'Merci')).toBe('Merci');
  });

  it.each([
    [{ review_url: 'avis.example', review_caption: 'Votre avis' }, { url: null, caption: null }],
    [{ review_url: 'http://avis.example', review_caption: 'Votre avis' }, { url: 'url_invalid', caption: null }],
    [{ review_url: 'https://avis.example/mon avis', review_caption: 'x' }, { url: 'url_invalid', caption: null }],
    [{ review_url: '', review_caption: 'Votre avis' }, { url: 'missing_link', caption: null }],
    [{ review_url: 'https://avis.example', review_caption: ' ' }, { url: null, caption: 'missing_caption' }],
  ])('review pair %j: %j', (patch, expected) => {
    expect(reviewProblems(draft(patch))).toEqual(expected);
  });

  it.each([
    ['CUSTOMER_DISPLAY_WELCOME_INVALID: welcome_line_2', 'welcome'],
    ['CUSTOMER_DISPLAY_THANKS_INVALID: thanks_message', 'thanks'],
    ['CUSTOMER_DISPLAY_REVIEW_URL_INVALID: review_url', 'url'],
    ['CUSTOMER_DISPLAY_REVIEW_CAPTION_INVALID: review_caption', 'caption'],
    ['CUSTOMER_DISPLAY_REVIEW_INCOMPLETE: review_url', 'incomplete'],
    ['PERMISSION_DENIED: owner', 'other'],
    ['', 'other'],
  ])('a refusal %j points at %s', (message, target) => {
    expect(refusalTarget(message)).toBe(target);
  });

  it('previews a review link only when it is valid and captioned, normalised', () => {
    expect(previewSettingsOf(draft({ review_url: 'avis.example', review_caption: ' Votre avis ' }))).toMatchObject({ reviewUrl: 'https://avis.example', reviewCaption: 'Votre avis' });
    expect(previewSettingsOf(draft({ review_url: 'https://avis.example', review_caption: '' }))).toMatchObject({ reviewUrl: null, reviewCaption: null });
    expect(previewSettingsOf(draft({ welcome_line_1: '  ', offer_receipt_qr: false }))).toMatchObject({ welcomeLine1: null, offerReceiptQr: false });
  });

  it.each([
    ['welcome_line_2', 'idle'],
    ['review_url', 'thanks'],
    ['thanks_message', 'thanks'],
    ['offer_receipt_email', 'ticket'],
  ] as const)('focusing %s shows the %s tab', (field, tab) => {
    expect(tabOfField(field)).toBe(tab);
  });
});

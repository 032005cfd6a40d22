/**
 * The rules of the shop's display texts section: the owner's draft against the stored record, the
 * review pair's checks, what a refusal of the service points at, and the settings the preview shows.
 */
import { CUSTOMER_DISPLAY_TEXT_LIMITS, isValidReviewUrl, normaliseReviewUrl } from '@tarvo/caisse-core';
import type { CustomerDisplayRecord } from '../controller/shop-settings.ts';
import type { DisplayShopSettings } from '../protocol';

export const TEXT_FIELDS = ['welcome_line_1', 'welcome_line_2', 'thanks_message', 'review_caption', 'review_url'] as const;
export const SWITCH_FIELDS = ['offer_self_entry', 'offer_language_menu', 'offer_receipt_email', 'offer_receipt_qr'] as const;
export type TextField = (typeof TEXT_FIELDS)[number];
export type SwitchField = (typeof SWITCH_FIELDS)[number];

/** The section's draft: texts as typed (a missing one is empty), switches (a missing one is on). */
export type CustomDraft = Record<TextField, string> & Record<SwitchField, boolean>;

export const TEXT_LIMITS: Record<TextField, number> = { ...CUSTOMER_DISPLAY_TEXT_LIMITS, review_url: 500 };

export function draftOf(record: Partial<CustomerDisplayRecord> | null | undefined): CustomDraft {
  const draft = {} as Record<string, string | boolean>;
  for (const field of TEXT_FIELDS) draft[field] = record?.[field] ?? '';
  for (const field of SWITCH_FIELDS) draft[field] = record?.[field] ?? true;
  return draft as CustomDraft;
}

export const sameDraft = (a: CustomDraft, b: CustomDraft) => JSON.stringify(a) === JSON.stringify(b);

const codePoints = (text: string) => [...text].length;

/** A typed text cut to the field's limit in code points, so an emoji is never split. */
export const withinLimit = (field: TextField, text: string) => (codePoints(text) > TEXT_LIMITS[field] ? [...text].slice(0, TEXT_LIMITS[field]).join('') : text);

/** The counter "n / max" once the text reaches 80 % of its limit; null before. */
export function counterOf(field: TextField, text: string): { count: number; max: number } | null {
  const count = codePoints(text);
  const max = TEXT_LIMITS[field];
  return count >= max * 0.8 ? { count, max } : null;
}

export type ReviewProblem = 'url_invalid' | 'missing_link' | 'missing_caption';

/** What is wrong with the review pair of a draft, by field. */
export function reviewProblems(draft: CustomDraft): { url: ReviewProblem | null; caption: ReviewProblem | null } {
  const url = normaliseReviewUrl(draft.review_url);
  const caption = draft.review_caption.trim();
  if (url !== '' && !isValidReviewUrl(url)) return { url: 'url_invalid', caption: null };
  if (url === '' && caption !== '') return { url: 'missing_link', caption: null };
  if (url !== '' && caption === '') return { url: null, caption: 'missing_caption' };
  return { url: null, caption: null };
}

export const saveBlocked = (draft: CustomDraft) => {
  const problems = reviewProblems(draft);
  return problems.url !== null || problems.caption !== null;
};

/** The PUT body: every field, the review address normalised; the service trims and empties. */
export const bodyOf = (draft: CustomDraft) => ({ ...draft, review_url: normaliseReviewUrl(draft.review_url) });

export type RefusalTarget = 'welcome' | 'thanks' | 'url' | 'caption' | 'incomplete' | 'other';

const REFUSALS: [string, RefusalTarget][] = [
  ['CUSTOMER_DISPLAY_WELCOME_INVALID', 'welcome'],
  ['CUSTOMER_DISPLAY_THANKS_INVALID', 'thanks'],
  ['CUSTOMER_DISPLAY_REVIEW_URL_INVALID', 'url'],
  ['CUSTOMER_DISPLAY_REVIEW_CAPTION_INVALID', 'caption'],
  ['CUSTOMER_DISPLAY_REVIEW_INCOMPLETE', 'incomplete'],
];

/** The field a refusal of the service points at, by the code its message starts with. */
export function refusalTarget(message: string): RefusalTarget {
  const code = /^[A-Z][A-Z0-9_]*/.exec(message)?.[0];
  return REFUSALS.find(([known]) => known === code)?.[1] ?? 'other';
}

export const hasTexts = (draft: CustomDraft) => TEXT_FIELDS.some((field) => draft[field].trim() !== '');

export const withoutTexts = (draft: CustomDraft): CustomDraft => ({ ...draft, ...Object.fromEntries(TEXT_FIELDS.map((field) => [field, ''])) });

const textOf = (text: string) => text.trim() || null;

/** What the preview shows of a draft: texts trimmed, a review link only when valid and captioned. */
export function previewSettingsOf(draft: CustomDraft): DisplayShopSettings {
  const url = normaliseReviewUrl(draft.review_url);
  const caption = textOf(draft.review_caption);
  const reviewUrl = url !== '' && isValidReviewUrl(url) && caption !== null ? url : null;
  return {
    welcomeLine1: textOf(draft.welcome_line_1),
    welcomeLine2: textOf(draft.welcome_line_2),
    thanksMessage: textOf(draft.thanks_message),
    reviewUrl,
    reviewCaption: reviewUrl === null ? null : caption,
    offerSelfEntry: draft.offer_self_entry,
    offerLanguageMenu: draft.offer_language_menu,
    offerReceiptEmail: draft.offer_receipt_email,
    offerReceiptQr: draft.offer_receipt_qr,
  };
}

export type PreviewTab = 'idle' | 'thanks' | 'ticket';

/** The preview tab a focused field shows. */
export function tabOfField(field: TextField | SwitchField): PreviewTab {
  if (field === 'welcome_line_1' || field === 'welcome_line_2') return 'idle';
  if (field === 'thanks_message' || field === 'review_caption' || field === 'review_url') return 'thanks';
  return 'ticket';
}

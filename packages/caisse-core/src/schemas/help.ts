import { z } from 'zod';

/** The longest question the answer service takes; the till cuts what is typed to this length. */
export const HELP_QUESTION_MAX = 300;
/** A shorter question is too vague to be worth an answer. */
export const HELP_QUESTION_MIN = 3;

export const helpAskSchema = z.strictObject(
  {
    question: z
      .string({ error: 'HELP_QUESTION_INVALID' })
      .trim()
      .min(HELP_QUESTION_MIN, { error: 'HELP_QUESTION_TOO_SHORT' })
      .max(HELP_QUESTION_MAX, { error: 'HELP_QUESTION_TOO_LONG' }),
  },
  { error: 'HELP_QUESTION_INVALID' },
);
export type HelpAskBody = z.infer<typeof helpAskSchema>;

export const HELP_ASK_OUTCOMES = ['opened', 'chat', 'dismissed'] as const;
export type HelpAskOutcome = (typeof HELP_ASK_OUTCOMES)[number];

export const helpOutcomeSchema = z.strictObject(
  { outcome: z.enum(HELP_ASK_OUTCOMES, { error: 'HELP_OUTCOME_INVALID' }) },
  { error: 'HELP_OUTCOME_INVALID' },
);

const text = z.string();

/** One article as the index lists it: enough to show it in a list and to search it. */
export const helpIndexEntrySchema = z.strictObject({
  ref: text.min(1),
  title: text,
  rubric: text,
  short_answer: text,
  keywords: z.array(text),
  headings: z.array(text),
});
export type HelpIndexEntry = z.infer<typeof helpIndexEntrySchema>;

export const helpIndexSchema = z.strictObject({ version: text, entries: z.array(helpIndexEntrySchema) });
export type HelpIndex = z.infer<typeof helpIndexSchema>;

// An article's body: blocks and inlines are closed sets, so that nothing else can be drawn.
const inlineSchema = z.discriminatedUnion('type', [
  z.strictObject({ type: z.literal('text'), text }),
  z.strictObject({ type: z.literal('strong'), text }),
  z.strictObject({ type: z.literal('code'), text }),
  z.strictObject({ type: z.literal('link'), href: text, text }),
]);
export type HelpInline = z.infer<typeof inlineSchema>;

export type HelpBlock =
  | { type: 'heading'; level: number; text: string }
  | { type: 'paragraph'; inlines: HelpInline[] }
  | { type: 'list'; ordered: boolean; items: { inlines: HelpInline[]; blocks: HelpBlock[] }[] }
  | { type: 'steps'; items: { inlines: HelpInline[]; blocks: HelpBlock[] }[] }
  | { type: 'callout'; blocks: HelpBlock[] }
  | { type: 'image'; src: string; alt: string }
  | { type: 'ref-link'; ref: string };

const itemSchema: z.ZodType<{ inlines: HelpInline[]; blocks: HelpBlock[] }> = z.lazy(() => z.strictObject({ inlines: z.array(inlineSchema), blocks: z.array(blockSchema) }));
const blockSchema: z.ZodType<HelpBlock> = z.lazy(() =>
  z.discriminatedUnion('type', [
    z.strictObject({ type: z.literal('heading'), level: z.number().int().min(2).max(4), text }),
    z.strictObject({ type: z.literal('paragraph'), inlines: z.array(inlineSchema) }),
    z.strictObject({ type: z.literal('list'), ordered: z.boolean(), items: z.array(itemSchema) }),
    z.strictObject({ type: z.literal('steps'), items: z.array(itemSchema) }),
    z.strictObject({ type: z.literal('callout'), blocks: z.array(blockSchema) }),
    z.strictObject({ type: z.literal('image'), src: text, alt: text }),
    z.strictObject({ type: z.literal('ref-link'), ref: text }),
  ]),
);

export const helpArticleSchema = helpIndexEntrySchema.extend({ body: z.array(blockSchema), see_also: z.array(text) });
export type HelpArticle = z.infer<typeof helpArticleSchema>;

export interface HelpAskAnswer {
  ask_id: string;
  outcome: 'answered' | 'handed_off';
  /** For a hand-off: `unavailable` when the answer service is down. */
  reason?: string;
  ref?: string;
  title?: string;
  short_answer?: string;
  alternatives?: { ref: string; title: string; short_answer: string }[];
}

/** The messenger's settings for a signed-in user; the public variant holds only the first three. */
export interface MessengerConfig {
  enabled: boolean;
  app_id: string;
  region: 'us' | 'eu' | 'ap';
  user_jwt?: string;
  name?: string;
  company?: string;
  caisse_role?: string;
  user_id?: string;
}

import type { QueryClient } from '@tanstack/react-query';
import type { AccountLanguageSync } from '../i18n/account-sync';
import type { Translations } from '../i18n/engine';
import type { Language } from '../i18n/languages';
import type { Platform } from '../platform';

/**
 * The start of the till page, in this order. Each service that runs at boot has its slot here
 * and plugs in through the step table (`steps.tsx`); a slot without a step is passed over.
 */
export const BOOT_ORDER = [
  'language',
  'diagnostics',
  'hooks',
  'zoom',
  'viewport',
  'audio-unlock',
  'density',
  'version',
  'root',
  'query-client',
  'render',
] as const;

export type BootStepName = (typeof BOOT_ORDER)[number];

export interface BootContext {
  readonly platform: Platform;
  readonly storage: Storage;
  readonly document: Document;
  readonly translations: Translations;
  readonly accountLanguage: AccountLanguageSync;
  /** The language the till starts in, once the language step has chosen it. */
  language: Language;
  /** Settles when the start language is in place; the first render waits for it. */
  languageReady: Promise<void>;
  root: HTMLElement | null;
  queryClient: QueryClient | null;
  /** Settles after the first render and `frontend_ready`. */
  rendered: Promise<void>;
}

export type BootStep = (context: BootContext) => void;
export type BootSteps = Partial<Record<BootStepName, BootStep>>;

/** Runs the steps in boot order; a step that throws stops the boot there. */
export function runBoot(steps: BootSteps, context: BootContext): Promise<void> {
  for (const name of BOOT_ORDER) steps[name]?.(context);
  return context.rendered;
}

export function bootContext(parts: Pick<BootContext, 'platform' | 'storage' | 'document' | 'translations' | 'accountLanguage'>): BootContext {
  return { ...parts, language: 'fr', languageReady: Promise.resolve(), root: null, queryClient: null, rendered: Promise.resolve() };
}

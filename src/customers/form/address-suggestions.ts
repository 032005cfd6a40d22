import { callService } from '../../services/remote-call.ts';

export interface AddressSuggestion {
  readonly label: string;
  readonly address_line1?: string | null;
  readonly postal_code?: string | null;
  readonly city?: string | null;
  readonly country?: string | null;
  readonly country_code?: string | null;
  readonly region?: string | null;
  readonly latitude?: number | null;
  readonly longitude?: number | null;
  readonly geo_ref?: string | null;
}

interface SuggestAnswer {
  readonly available: boolean;
  readonly suggestions: readonly AddressSuggestion[];
}

export type SuggestionState =
  | { readonly kind: 'idle' }
  | { readonly kind: 'searching' }
  | { readonly kind: 'unavailable' }
  | { readonly kind: 'done'; readonly suggestions: readonly AddressSuggestion[] };

export const SUGGEST_DELAY_MS = 400;
export const SUGGEST_MIN_LENGTH = 5;

export const fetchAddressSuggestions = (text: string, language: string) =>
  callService<SuggestAnswer>(`/addresses/suggest?${new URLSearchParams({ q: text, lang: language })}`);

type Fetch = (text: string, language: string) => Promise<SuggestAnswer>;

/**
 * Address suggestions while typing: asked once typing has paused, from a few characters, in the
 * interface language. An answer (or a failure) is kept per text and never asked again.
 */
export function createAddressSuggester(fetch: Fetch, onState: (state: SuggestionState) => void) {
  const answers = new Map<string, SuggestionState>();
  let timer: ReturnType<typeof setTimeout> | null = null;
  let current = '';

  const settle = (key: string, state: SuggestionState) => {
    answers.set(key, state);
    if (key === current) onState(state);
  };

  return {
    type(text: string, language: string) {
      if (timer) clearTimeout(timer);
      timer = null;
      const query = text.trim();
      current = `${language}\u0000${query}`;
      if (query.length < SUGGEST_MIN_LENGTH) return onState({ kind: 'idle' });
      const known = answers.get(current);
      if (known) return onState(known);
      const key = current;
      timer = setTimeout(() => {
        timer = null;
        onState({ kind: 'searching' });
        // Marked at once, so that a text typed again while its answer is awaited is not asked twice.
        answers.set(key, { kind: 'searching' });
        fetch(query, language).then(
          (answer) => settle(key, answer.available ? { kind: 'done', suggestions: answer.suggestions } : { kind: 'unavailable' }),
          () => settle(key, { kind: 'unavailable' }),
        );
      }, SUGGEST_DELAY_MS);
    },
    stop() {
      if (timer) clearTimeout(timer);
      timer = null;
      current = '';
    },
  };
}

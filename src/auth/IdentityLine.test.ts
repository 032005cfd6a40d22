import { describe, expect, it } from 'vitest';
import { createTranslations } from '../i18n/engine';
import { LANGUAGES } from '../i18n/languages';
import { todayInWords } from './IdentityLine';

// The gate pages write today from the translations' names; they must read exactly as the
// browser's own long date would, in every language and for every weekday and month.
describe('today in words', () => {
  const days = Array.from({ length: 366 }, (_, index) => new Date(2028, 0, 1 + index, 12));

  it.each(LANGUAGES.map((language) => language.code))('%s reads as Intl.DateTimeFormat writes it', async (code) => {
    const translations = createTranslations();
    await translations.changeLanguage(code);
    const format = new Intl.DateTimeFormat(code, { weekday: 'long', day: 'numeric', month: 'long' });
    const t = translations.i18n.getFixedT(code);
    const differing = days.filter((day) => todayInWords(t, day) !== format.format(day)).map((day) => `${todayInWords(t, day)} ≠ ${format.format(day)}`);
    expect(differing).toEqual([]);
  });
});

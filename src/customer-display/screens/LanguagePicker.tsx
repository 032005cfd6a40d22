import { useEffect, useRef, useState } from 'react';
import { LANGUAGES } from '../../i18n/languages';
import { DISPLAY_LANGUAGES } from '../page/display-state';
import { Flag } from './Flag';
import { useDisplayKit } from './display-context';

/** The languages offered to the customer, in the order of the list, with their names and flags. */
export const PICKER_LANGUAGES = DISPLAY_LANGUAGES.map((code) => {
  const language = LANGUAGES.find((entry) => entry.code === code)!;
  return { code, name: language.label, flag: language.flag };
});

export function LanguagePicker() {
  const kit = useDisplayKit();
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const current = PICKER_LANGUAGES.find((entry) => entry.code === kit.language) ?? PICKER_LANGUAGES[0]!;

  useEffect(() => {
    if (!open) return;
    const close = (event: Event) => {
      if (event instanceof KeyboardEvent ? event.key === 'Escape' : !root.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener('keydown', close);
    document.addEventListener('pointerdown', close);
    return () => {
      document.removeEventListener('keydown', close);
      document.removeEventListener('pointerdown', close);
    };
  }, [open]);

  return (
    <div className="cd-language" ref={root}>
      <button
        type="button"
        className="cd-language__button"
        aria-haspopup="listbox"
        aria-expanded={open}
        style={{ minHeight: kit.target(64), fontSize: kit.text(24) }}
        onClick={() => setOpen((was) => !was)}
      >
        <Flag country={current.flag} /> {current.name}
      </button>
      {open && (
        <ul className="cd-language__list" role="listbox" aria-label={current.name}>
          {PICKER_LANGUAGES.map((entry) => (
            <li key={entry.code}>
              <button
                type="button"
                role="option"
                aria-selected={entry.code === current.code}
                lang={entry.code}
                style={{ minHeight: kit.target(64), fontSize: kit.text(24) }}
                onClick={() => {
                  kit.setLanguage(entry.code);
                  setOpen(false);
                }}
              >
                <Flag country={entry.flag} /> {entry.name}
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

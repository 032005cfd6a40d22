import { useEffect, useRef, useState } from 'react';
import type { SelfEntryDraft, SelfEntryField, SelfEntryScreen as SelfEntryData } from '../protocol';
import { EmailKeys, Key, KeyRow } from './Keys';
import { Flag } from './Flag';
import { applyEmailDomain, nameKeyboard, physicalNameKey, typeEmailKey, typeNameKey } from './keyboards';
import { callingCode, countryName, formatInternational, formatNational, phoneDigits, PHONE_COUNTRIES } from './phone';
import { finishDraft, nextField, startingDraft } from './self-entry-draft';
import { useDisplayKit } from './display-context';

const LABELS: Record<SelfEntryField, string> = {
  firstName: 'self_entry_first_name',
  lastName: 'self_entry_last_name',
  email: 'self_entry_email',
  phone: 'self_entry_phone',
};

function valueOf(draft: SelfEntryDraft, field: SelfEntryField): string {
  if (field === 'phone') return formatNational(phoneDigits(draft.phoneNational), draft.phoneCountry);
  return draft[field];
}

/** The customer types their own contact details; the till finishes the record. Keyed by `entryId`. */
export function SelfEntryScreen({ screen, country, onWaitingChange }: { screen: SelfEntryData; country: string | null; onWaitingChange(waiting: boolean): void }) {
  const kit = useDisplayKit();
  const [draft, setDraft] = useState<SelfEntryDraft>(() => startingDraft(screen));
  const [shift, setShift] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [submitted, setSubmitted] = useState(false);
  const [reopened, setReopened] = useState(false);
  const [countries, setCountries] = useState(false);
  const waiting = (screen.waiting || submitted) && !reopened;
  const { entryId } = screen;

  useEffect(() => onWaitingChange(waiting), [waiting, onWaitingChange]);

  const change = (next: SelfEntryDraft) => {
    setError(null);
    setDraft(next);
    kit.send(reopened ? { v: 1, type: 'self-entry-active', entryId } : { v: 1, type: 'self-entry-draft', entryId, draft: next });
  };
  const setValue = (text: string) => {
    if (draft.field === 'phone') return change({ ...draft, phoneNational: phoneDigits(text) });
    change({ ...draft, [draft.field]: text });
  };
  const current = draft.field === 'phone' ? phoneDigits(draft.phoneNational) : draft[draft.field];
  const typeKey = (key: string) => {
    if (draft.field === 'email') return setValue(typeEmailKey(current, key));
    if (draft.field === 'phone') return setValue(current + key);
    setValue(typeNameKey(current, key, shift, kit.language));
    setShift(false);
  };
  const erase = () => setValue(current.slice(0, -1));
  const finish = () => {
    const outcome = finishDraft(draft, kit.language);
    if ('error' in outcome) {
      if ('field' in outcome) change({ ...draft, field: outcome.field });
      setError(outcome.error);
      return;
    }
    kit.send({ v: 1, type: 'self-entry-submit', entryId, draft: outcome.draft });
    setSubmitted(true);
    setReopened(false);
  };
  const next = () => {
    const step = nextField(draft);
    if (step === 'email_invalid') return setError('email_invalid');
    if (step === null) return finish();
    change({ ...draft, field: step });
  };
  const cancel = () => kit.send({ v: 1, type: 'self-entry-cancel', entryId });

  const latest = useRef({ typeKey, erase, next });
  latest.current = { typeKey, erase, next };
  useEffect(() => {
    if (waiting) return;
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.ctrlKey || event.metaKey || event.altKey) return;
      const handlers = latest.current;
      const field = draft.field;
      if (event.key === 'Enter') handlers.next();
      else if (event.key === 'Backspace') handlers.erase();
      else if (field === 'phone' ? /^\d$/.test(event.key) : field === 'email' ? /^[a-zA-Z0-9@._+-]$/.test(event.key) : physicalNameKey(event))
        handlers.typeKey(event.key);
      else return;
      event.preventDefault();
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, [waiting, draft.field]);

  if (waiting) {
    const name = [draft.firstName, draft.lastName].filter(Boolean).join(' ');
    return (
      <div className="cd-centre" data-screen="self-entry-wait">
        <span className="cd-spinner" aria-hidden="true" style={{ width: kit.u(96), height: kit.u(96) }} />
        <h1 style={{ fontSize: kit.text(48) }}>{kit.t('self_entry_wait_title')}</h1>
        <div className="cd-recap" style={{ fontSize: kit.text(30) }}>
          {name && <div>{name}</div>}
          {draft.email && <div>{draft.email}</div>}
          {draft.phoneNational && <div>{formatInternational(draft.phoneNational, draft.phoneCountry)}</div>}
        </div>
        <button type="button" className="cd-link" style={{ fontSize: kit.text(28), minHeight: kit.target(56) }} onClick={() => setReopened(true)}>
          {kit.t('wait_edit')}
        </button>
      </div>
    );
  }

  const { accents, rows } = nameKeyboard(kit.language);
  const isLast = draft.field === 'phone';
  const nextLabel = kit.t(isLast ? 'self_entry_finish' : 'self_entry_next');
  return (
    <div className="cd-entry" data-screen="self-entry" style={{ gap: kit.u(12), paddingInline: kit.u(64) }}>
      <h1 style={{ fontSize: kit.text(36) }}>{kit.t('self_entry_title')}</h1>
      <div className="cd-fields" style={{ gap: kit.u(16) }}>
        {(Object.keys(LABELS) as SelfEntryField[]).map((field) => (
          <button
            key={field}
            type="button"
            className="cd-field"
            data-field={field}
            data-active={draft.field === field || undefined}
            style={{ minHeight: kit.target(76), fontSize: kit.text(28) }}
            onClick={() => draft.field !== field && change({ ...draft, field })}
          >
            <span className="cd-field__label" style={{ fontSize: kit.text(20) }}>
              {kit.t(LABELS[field])}
            </span>
            <span className="cd-field__value">
              {field === 'phone' && `${callingCode(draft.phoneCountry)} `}
              {valueOf(draft, field) || (field === 'email' ? <span className="cd-placeholder">{kit.t('self_entry_placeholder_email')}</span> : '')}
            </span>
          </button>
        ))}
      </div>
      <div className={error ? 'cd-error' : 'cd-note'} role={error ? 'alert' : undefined} style={{ fontSize: kit.text(22) }}>
        {error ? kit.t(error) : kit.t('self_entry_privacy')}
      </div>
      <label className="cd-consent" style={{ fontSize: kit.text(24), minHeight: kit.target(48, 40) }}>
        <input type="checkbox" checked={draft.marketingOptIn} onChange={(event) => change({ ...draft, marketingOptIn: event.target.checked })} />
        {kit.t('email_consent')}
      </label>
      {draft.field === 'email' && (
        <>
          <EmailKeys country={country} onKey={typeKey} onDomain={(domain) => setValue(applyEmailDomain(current, domain))} onErase={erase} />
          <KeyRow>
            <Key label={kit.t('key_cancel')} tone="quiet" wide={3} onPress={cancel} />
            <Key label={nextLabel} tone="primary" wide={3} onPress={next} />
          </KeyRow>
        </>
      )}
      {draft.field === 'phone' && (
        <>
          <button type="button" className="cd-key" style={{ minHeight: kit.target(72), fontSize: kit.text(28) }} onClick={() => setCountries(true)}>
            <Flag country={draft.phoneCountry} /> {callingCode(draft.phoneCountry)}
          </button>
          {countries && (
            <div className="cd-countries" role="dialog" aria-label={kit.t('self_entry_prefix_title')}>
              <h2 style={{ fontSize: kit.text(32) }}>{kit.t('self_entry_prefix_title')}</h2>
              {PHONE_COUNTRIES.map((code) => (
                <button
                  key={code}
                  type="button"
                  className="cd-key"
                  style={{ minHeight: kit.target(64), fontSize: kit.text(24) }}
                  onClick={() => {
                    setCountries(false);
                    change({ ...draft, phoneCountry: code });
                  }}
                >
                  <Flag country={code} /> {callingCode(code)} {countryName(code, kit.language)}
                </button>
              ))}
            </div>
          )}
          <div className="cd-keyboard cd-keyboard--digits" style={{ gap: kit.u(10) }}>
            {['123', '456', '789'].map((row) => (
              <KeyRow key={row}>
                {[...row].map((digit) => (
                  <Key key={digit} label={digit} onPress={() => typeKey(digit)} />
                ))}
              </KeyRow>
            ))}
            <KeyRow>
              <Key label={kit.t('key_erase')} onPress={erase} />
              <Key label="0" onPress={() => typeKey('0')} />
              <Key label={kit.t('key_cancel')} tone="quiet" onPress={cancel} />
            </KeyRow>
            <KeyRow>
              <Key label={nextLabel} tone="primary" wide={3} onPress={next} />
            </KeyRow>
          </div>
        </>
      )}
      {(draft.field === 'firstName' || draft.field === 'lastName') && (
        <div className="cd-keyboard" style={{ gap: kit.u(10) }}>
          <KeyRow>
            {accents.map((key) => (
              <Key key={key} label={key} tone="quiet" onPress={() => typeKey(key)} />
            ))}
          </KeyRow>
          {rows.slice(0, 2).map((row, index) => (
            <KeyRow key={index}>
              {row.map((key) => (
                <Key key={key} label={key} onPress={() => typeKey(key)} />
              ))}
            </KeyRow>
          ))}
          <KeyRow>
            <Key label={kit.t('self_entry_key_shift')} tone={shift ? 'primary' : 'quiet'} wide={2} onPress={() => setShift((was) => !was)} />
            {rows[2]!.map((key) => (
              <Key key={key} label={key} onPress={() => typeKey(key)} />
            ))}
            <Key label={kit.t('key_erase')} wide={2} onPress={erase} />
          </KeyRow>
          <KeyRow>
            <Key label={kit.t('key_cancel')} tone="quiet" wide={2} onPress={cancel} />
            <Key label={kit.t('self_entry_key_space')} wide={6} onPress={() => typeKey(' ')} />
            <Key label={nextLabel} tone="primary" wide={2} onPress={next} />
          </KeyRow>
        </div>
      )}
    </div>
  );
}

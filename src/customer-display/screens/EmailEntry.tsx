import { useEffect, useState } from 'react';
import { isEmailAddress } from '@tarvo/caisse-core';
import { applyEmailDomain, typeEmailKey } from './keyboards';
import { EmailKeys, Key } from './Keys';
import { useDisplayKit } from './display-context';

export interface EmailEntryProps {
  initial: string;
  consentOffered: boolean;
  country: string | null;
  /** Opening the entry and every change: the till keeps the screen alive. */
  onActive(): void;
  onConfirm(email: string, marketingOptIn: boolean): void;
  onCancel(address: string): void;
}

/** The receipt's e-mail address, typed on the screen's keyboard or a physical one. */
export function EmailEntry({ initial, consentOffered, country, onActive, onConfirm, onCancel }: EmailEntryProps) {
  const kit = useDisplayKit();
  const [address, setAddress] = useState(initial);
  const [consent, setConsent] = useState(false);
  const [invalid, setInvalid] = useState(false);

  const change = (next: string) => {
    setInvalid(false);
    if (next === address) return;
    setAddress(next);
    onActive();
  };
  const confirm = () => {
    const trimmed = address.trim();
    if (!isEmailAddress(trimmed)) return setInvalid(true);
    onConfirm(trimmed, consentOffered && consent);
  };

  useEffect(() => onActive(), []);
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.ctrlKey || event.metaKey || event.altKey) return;
      if (event.key === 'Enter') confirm();
      else if (event.key === 'Escape') onCancel(address);
      else if (event.key === 'Backspace') change(address.slice(0, -1));
      else if (event.key.length === 1) change(typeEmailKey(address, event.key));
      else return;
      event.preventDefault();
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  });

  return (
    <div className="cd-entry" data-screen="email-entry" style={{ gap: kit.u(14), paddingInline: kit.u(64) }}>
      <h1 style={{ fontSize: kit.text(48) }}>{kit.t('email_title')}</h1>
      <p style={{ fontSize: kit.text(24) }}>{kit.t('email_hint')}</p>
      <div className="cd-key-row">
        <output className="cd-typed" aria-live="polite" style={{ fontSize: kit.text(40), minHeight: kit.target(72) }}>
          {address}
        </output>
        <Key label={kit.t('key_cancel')} tone="quiet" onPress={() => onCancel(address)} />
        <Key label={kit.t('key_confirm')} tone="primary" onPress={confirm} />
      </div>
      {invalid && (
        <div className="cd-error" role="alert" style={{ fontSize: kit.text(24) }}>
          {kit.t('email_invalid')}
        </div>
      )}
      {consentOffered && (
        <label className="cd-consent" style={{ fontSize: kit.text(24), minHeight: kit.target(56) }}>
          <input type="checkbox" checked={consent} onChange={(event) => setConsent(event.target.checked)} />
          {kit.t('email_consent')}
        </label>
      )}
      <EmailKeys
        country={country}
        onKey={(key) => change(typeEmailKey(address, key))}
        onDomain={(domain) => change(applyEmailDomain(address, domain))}
        onErase={() => change(address.slice(0, -1))}
      />
    </div>
  );
}

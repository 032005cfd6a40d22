import type { ReactNode } from 'react';
import { emailDomains, emailKeyboard } from './keyboards';
import { useDisplayKit } from './display-context';

export function Key({ label, onPress, wide, tone, disabled }: { label: ReactNode; onPress: () => void; wide?: number; tone?: 'primary' | 'quiet'; disabled?: boolean }) {
  const kit = useDisplayKit();
  return (
    <button
      type="button"
      className="cd-key"
      data-tone={tone}
      disabled={disabled}
      style={{ minHeight: kit.target(68), flexGrow: wide ?? 1, fontSize: kit.text(30) }}
      // The field keeps its focus: the on-screen keys never hide the text being typed.
      onPointerDown={(event) => event.preventDefault()}
      onClick={onPress}
    >
      {label}
    </button>
  );
}

export function KeyRow({ children }: { children: ReactNode }) {
  const kit = useDisplayKit();
  return (
    <div className="cd-key-row" style={{ gap: kit.u(10) }}>
      {children}
    </div>
  );
}

export interface EmailKeysProps {
  country: string | null;
  onKey(key: string): void;
  onDomain(domain: string): void;
  onErase(): void;
}

/** The e-mail keyboard: common domains, digits, letters with "@", then ".", "-", "_" and erase. */
export function EmailKeys({ country, onKey, onDomain, onErase }: EmailKeysProps) {
  const kit = useDisplayKit();
  const rows = emailKeyboard(kit.language);
  return (
    <div className="cd-keyboard" style={{ gap: kit.u(10) }}>
      <KeyRow>
        {emailDomains(country).map((domain) => (
          <Key key={domain} label={`@${domain}`} tone="quiet" onPress={() => onDomain(domain)} />
        ))}
      </KeyRow>
      {rows.map((row, index) => (
        <KeyRow key={index}>
          {row.map((key) => (
            <Key key={key} label={key} onPress={() => onKey(key)} />
          ))}
          {index === rows.length - 1 && <Key label={kit.t('key_erase')} wide={2} onPress={onErase} />}
        </KeyRow>
      ))}
    </div>
  );
}

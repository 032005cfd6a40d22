import { useState, type ReactNode } from 'react';
import type { DisplaySnapshot } from '../protocol';
import { LanguagePicker } from './LanguagePicker';
import { useDisplayKit } from './display-context';

/** The first letter of each of the first two words of the shop name, in capitals. */
export function monogramOf(name: string): string {
  return name
    .trim()
    .split(/\s+/)
    .slice(0, 2)
    .map((word) => [...word][0] ?? '')
    .join('')
    .toLocaleUpperCase();
}

export function ShopLogo({ shop, size }: { shop: DisplaySnapshot['shop']; size: number }) {
  const kit = useDisplayKit();
  const [failed, setFailed] = useState<string | null>(null);
  if (shop.logoUrl && failed !== shop.logoUrl) {
    return (
      <img
        className="cd-logo"
        src={shop.logoUrl}
        alt={kit.t('shop_logo_alt', { name: shop.name })}
        style={{ height: kit.u(size), maxWidth: kit.u(size * 3) }}
        onError={() => setFailed(shop.logoUrl)}
      />
    );
  }
  return (
    <span className="cd-monogram" aria-hidden="true" style={{ width: kit.u(size), height: kit.u(size), fontSize: kit.text(size * 0.42) }}>
      {monogramOf(shop.name)}
    </span>
  );
}

export interface FrameProps {
  shop: DisplaySnapshot['shop'];
  /** The second line of the header, or none. */
  stage: string | null;
  picker: boolean;
  children: ReactNode;
}

/** The header of the cart, payment, card-wait and done screens, with the screen under it. */
export function Frame({ shop, stage, picker, children }: FrameProps) {
  const kit = useDisplayKit();
  return (
    <div className="cd-frame">
      <header className="cd-header" style={{ height: kit.u(104), paddingInline: kit.u(64) }}>
        <ShopLogo shop={shop} size={72} />
        <div className="cd-header__titles">
          <div className="cd-header__shop" style={{ fontSize: kit.text(32) }}>
            {shop.name}
          </div>
          {stage && (
            <div className="cd-header__stage" style={{ fontSize: kit.text(22) }}>
              {stage}
            </div>
          )}
        </div>
        <div className="cd-header__tools">
          {picker && shop.settings.offerLanguageMenu && <LanguagePicker />}
          {kit.zoomControl}
        </div>
      </header>
      <div className="cd-frame__body">{children}</div>
    </div>
  );
}

import type { DisplaySnapshot } from '../protocol';
import { ShopLogo } from './Frame';
import { LanguagePicker } from './LanguagePicker';
import { useDisplayKit } from './display-context';

export function IdleScreen({ shop }: { shop: DisplaySnapshot['shop'] | null }) {
  const kit = useDisplayKit();
  if (!shop) return <div className="cd-idle" data-screen="idle" />;
  const { settings } = shop;
  return (
    <div className="cd-idle" data-screen="idle">
      <div className="cd-corner" style={{ top: kit.u(32), right: kit.u(32) }}>
        {settings.offerLanguageMenu && <LanguagePicker />}
        {kit.zoomControl}
      </div>
      <ShopLogo shop={shop} size={200} />
      <div className="cd-idle__shop" style={{ fontSize: kit.text(56) }}>
        {shop.name}
      </div>
      <div className="cd-idle__welcome" style={{ fontSize: kit.text(96) }}>
        {settings.welcomeLine1 ?? kit.t('idle_welcome')}
      </div>
      {settings.welcomeLine2 && (
        <div className="cd-idle__line2" style={{ fontSize: kit.text(40) }}>
          {settings.welcomeLine2}
        </div>
      )}
    </div>
  );
}

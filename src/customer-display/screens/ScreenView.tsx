import { useCallback, useState } from 'react';
import { DEFAULT_DISPLAY_SHOP_SETTINGS, type DisplaySnapshot } from '../protocol';
import { CardWaitScreen } from './CardWaitScreen';
import { CartScreen } from './CartScreen';
import { DoneScreen } from './DoneScreen';
import { Frame } from './Frame';
import { IdleScreen } from './IdleScreen';
import { SelfEntryScreen } from './SelfEntryScreen';
import { SignatureScreen } from './SignatureScreen';
import { useDisplayKit } from './display-context';

/** The shop with the default display settings wherever the till has not said otherwise. */
function shopOf(snapshot: DisplaySnapshot): DisplaySnapshot['shop'] {
  const shop = snapshot.shop ?? { name: '', logoUrl: null };
  return { name: shop.name ?? '', logoUrl: shop.logoUrl ?? null, settings: { ...DEFAULT_DISPLAY_SHOP_SETTINGS, ...shop.settings } };
}

function stageOf(kind: string, t: ReturnType<typeof useDisplayKit>['t'], payment: boolean): string {
  if (kind === 'return' || kind === 'exchange') return t(`kind_${kind}`);
  return payment ? t('stage_payment') : t(`kind_${kind}`);
}

/** The screen a snapshot describes; without a snapshot, an empty idle screen. */
export function ScreenView({ snapshot, highlight }: { snapshot: DisplaySnapshot | null; highlight: string | null }) {
  const kit = useDisplayKit();
  const [selfEntryWaiting, setSelfEntryWaiting] = useState(false);
  const onWaitingChange = useCallback((waiting: boolean) => setSelfEntryWaiting(waiting), []);
  if (!snapshot) return <IdleScreen shop={null} />;
  const shop = shopOf(snapshot);
  const screen = snapshot.screen;
  const country = snapshot.money?.legalCountryCode ?? null;
  switch (screen.type) {
    case 'cart':
    case 'payment':
      return (
        <Frame shop={shop} stage={stageOf(screen.kind, kit.t, screen.type === 'payment')} picker>
          <CartScreen screen={screen} highlight={highlight} />
        </Frame>
      );
    case 'card-wait':
      return (
        <Frame shop={shop} stage={kit.t('kind_caution')} picker>
          <CardWaitScreen screen={screen} />
        </Frame>
      );
    case 'done':
      return <DoneScreen key={screen.doneId} screen={screen} shop={shop} country={country} />;
    case 'self-entry':
      return (
        <Frame shop={shop} stage={kit.t('self_entry_heading')} picker={!selfEntryWaiting}>
          <SelfEntryScreen key={screen.entryId} screen={screen} country={country} onWaitingChange={onWaitingChange} />
        </Frame>
      );
    case 'signature':
      return (
        <Frame shop={shop} stage={null} picker={false}>
          <SignatureScreen key={screen.requestId} screen={screen} />
        </Frame>
      );
    default:
      return <IdleScreen shop={shop} />;
  }
}

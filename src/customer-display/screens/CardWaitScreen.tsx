import type { CardWaitScreen as CardWaitData } from '../protocol';
import { bigFigureSize } from './figures';
import { useDisplayKit } from './display-context';

/** A deposit taken by card: the customer presents a card that is held or saved, never charged. */
export function CardWaitScreen({ screen }: { screen: CardWaitData }) {
  const kit = useDisplayKit();
  const amount = kit.money(screen.amountCents);
  return (
    <div className="cd-centre" data-screen="card-wait">
      <div style={{ fontSize: kit.text(40) }}>{kit.t('kind_caution')}</div>
      <div className="cd-instruction" style={{ fontSize: kit.text(64) }}>
        {kit.t('pay_card_pending')}
      </div>
      <div className="cd-figure__amount" style={{ fontSize: kit.text(bigFigureSize(amount)) }}>
        {amount}
      </div>
      <div className="cd-note" style={{ fontSize: kit.text(28) }}>
        {kit.t(screen.purpose === 'caution_hold' ? 'caution_hold_note' : 'caution_saved_note')}
      </div>
    </div>
  );
}

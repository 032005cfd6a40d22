import { useTranslation } from 'react-i18next';
import type { RecordPanelBodyProps } from '../shell/record-panels';
import { useSessionLookup } from './cash.api.ts';
import { ChequeBody, DepositBody, useChequeName, useDepositName } from './cheques/ChequeRecords';
import { MovementBody } from './movements/MovementDetail';
import { movementName } from './movements/movement-texts.ts';

// The cash records a panel shows over any screen: read there, acted on from their own screen.

export function CashMovementPanel({ id, setLabel, unavailable }: RecordPanelBodyProps) {
  const { t } = useTranslation();
  const lookup = useSessionLookup();
  return (
    <MovementBody
      movementId={id}
      openSessionId={lookup.state === 'open' ? lookup.session.id : null}
      onLoaded={(movement) => setLabel(movementName(movement, t))}
      onMissing={unavailable}
    />
  );
}

export function ChequePanel({ id, setLabel, unavailable }: RecordPanelBodyProps) {
  const name = useChequeName();
  return <ChequeBody id={id} onLoaded={(cheque) => setLabel(name(cheque))} onMissing={unavailable} />;
}

export function ChequeDepositPanel({ id, setLabel, unavailable }: RecordPanelBodyProps) {
  const name = useDepositName();
  return <DepositBody id={id} onLoaded={(deposit) => setLabel(name(deposit))} onMissing={unavailable} />;
}

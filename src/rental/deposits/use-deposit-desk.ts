import { useEffect, useMemo, useRef, useState } from 'react';
import { customerDisplay, type DisplayAccess } from '../../customer-display/controller/display-access.ts';
import { feedback } from '../../services/feedback.service.ts';
import { storedTraining } from '../../services/stored-identity.ts';
import { DepositDesk, type DepositEvent } from './deposit-desk.ts';
import { cancelDeposit, captureDeposit, pendingDeposit, readDeposit, releaseDeposit, takeDeposit } from './deposits.api.ts';

const api = { take: takeDeposit, read: readDeposit, pending: pendingDeposit, cancel: cancelDeposit, release: releaseDeposit, capture: captureDeposit };

/**
 * The deposit desk of an open booking: on opening, an unfinished card deposit of its order is
 * followed again; on closing, following stops (the next opening picks it up). `refreshBooking`
 * reads the booking's deposits again. The last event is what the drawer shows.
 */
export function useDepositDesk(
  orderId: string,
  refreshBooking: () => void,
  display: DisplayAccess = customerDisplay,
): { desk: DepositDesk; lastEvent: DepositEvent | null } {
  const [lastEvent, setLastEvent] = useState<DepositEvent | null>(null);
  const refresh = useRef(refreshBooking);
  useEffect(() => {
    refresh.current = refreshBooking;
  });
  const desk = useMemo(
    () =>
      new DepositDesk(
        {
          api,
          display: {
            beginCardWait: (request) => display.use((controller) => controller.beginCardWait(request)),
            endCardWait: (requestId) => display.use((controller) => controller.endCardWait(requestId)),
          },
          refreshBooking: () => refresh.current(),
          declined: () => feedback.play('actionRefused'),
          inTraining: () => storedTraining() !== null,
          newId: () => crypto.randomUUID(),
        },
        setLastEvent,
      ),
    // One desk per booking.
    [orderId, display],
  );
  useEffect(() => {
    void desk.resume(orderId);
    return () => desk.dispose();
  }, [desk, orderId]);
  return { desk, lastEvent };
}

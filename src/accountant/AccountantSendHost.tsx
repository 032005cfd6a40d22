import { lazy, Suspense } from 'react';
import { closeAccountantSend, useAccountantSendRequest } from './open-accountant-send.ts';

// Fetched on the first send: the frame carries only this host.
const AccountantSendDialog = lazy(() => import('./AccountantSendDialog'));

/** Shows the send to the accountant that a screen opened, while the frame is up. */
export default function AccountantSendHost() {
  const request = useAccountantSendRequest();
  if (!request) return null;
  return (
    <Suspense fallback={null}>
      <AccountantSendDialog key={request.serial} file={request.file} onClose={closeAccountantSend} />
    </Suspense>
  );
}

/**
 * The receipt's e-mail sender until the document e-mail sender lands: the same state and
 * `send`, without the not-ready wait and delivery follow-up that one adds.
 */
import { useCallback, useRef, useState } from 'react';
import { callService } from '../../services/remote-call.ts';
import type { EmailState } from './delivery-state.ts';

export interface EmailTarget {
  kind: 'receipt' | 'refund_receipt';
  id: string;
}

const endpointOf = (target: EmailTarget) =>
  `/${target.kind === 'receipt' ? 'sales' : 'refunds'}/${encodeURIComponent(target.id)}/receipt/email`;

export function useDocumentEmailSender(target: EmailTarget | null): { state: EmailState; send(recipient?: string): void } {
  const [state, setState] = useState<EmailState>({ kind: 'idle' });
  const busy = useRef(false);
  const send = useCallback(
    (recipient?: string) => {
      if (!target || busy.current) return;
      busy.current = true;
      setState({ kind: 'sending' });
      callService<{ duplicate: boolean; recipient: string | null }>(endpointOf(target), recipient ? { body: { recipient } } : { method: 'POST' })
        .then(
          (reply) => setState(reply.duplicate ? { kind: 'sent', recipient: reply.recipient, duplicate: true } : { kind: 'queued', retrying: false }),
          () => setState({ kind: 'error', message: 'email.failed' }),
        )
        .finally(() => (busy.current = false));
    },
    [target],
  );
  return { state, send };
}

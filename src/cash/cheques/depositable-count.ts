import { useQuery } from '@tanstack/react-query';
import type { DepositBlock } from '@tarvo/caisse-core';
import { queryKey } from '../../services/query-keys.ts';
import { callService } from '../../services/remote-call.ts';
import { useSession } from '../../services/session.service.ts';

/**
 * How many cheques may go to the bank now (none holds them back), for the end of the day; null
 * while unknown. It shares the cheques screen's list of cheques to deposit.
 */
export function useDepositableChequeCount(enabled: boolean): number | null {
  const { token } = useSession();
  const cheques = useQuery({
    queryKey: queryKey('cheques', token, 'status=to_deposit'),
    enabled: token !== null && enabled,
    queryFn: () => callService<{ deposit_block: DepositBlock | null }[]>('/cheques?status=to_deposit'),
  });
  return cheques.data ? cheques.data.filter((cheque) => cheque.deposit_block === null).length : null;
}

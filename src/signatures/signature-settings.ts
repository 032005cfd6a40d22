import { useQuery } from '@tanstack/react-query';
import { queryKey } from '../services/query-keys.ts';
import { useSession } from '../services/session.service.ts';
import { fetchCustomerSignatureSettings } from './signature.api.ts';

/** The shop's signature setting, as the switch and the flows read it. */
export function useCustomerSignatureSettings(enabled = true) {
  const { token } = useSession();
  return useQuery({
    queryKey: queryKey('customerSignatureSettings', token),
    enabled: token !== null && enabled,
    queryFn: fetchCustomerSignatureSettings,
  });
}

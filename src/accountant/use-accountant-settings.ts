import { useQuery } from '@tanstack/react-query';
import { queryKey } from '../services/query-keys.ts';
import { useSession } from '../services/session.service.ts';
import { fetchAccountantSettings } from './accountant.api.ts';

export function useAccountantSettings() {
  const { token } = useSession();
  return useQuery({ queryKey: queryKey('accountantSettings', token), queryFn: fetchAccountantSettings, retry: false });
}

import { useQuery, useQueryClient } from '@tanstack/react-query';
import type { AttestationState } from '@tarvo/caisse-core';
import { queryKey } from '../services/query-keys.ts';
import { useSession } from '../services/session.service.ts';
import { fetchAttestation } from './attestation.api.ts';

/** The shop's attestation state; `adopt` takes a state the service answered, `reload` reads it again (the settings alert too). */
export function useAttestation() {
  const { token } = useSession();
  const client = useQueryClient();
  const key = queryKey('attestation', token);
  const query = useQuery({ queryKey: key, enabled: token !== null, queryFn: fetchAttestation });
  const refreshAlert = () => client.invalidateQueries({ queryKey: queryKey('attestationAlert', token) });
  return {
    query,
    adopt: (state: AttestationState) => {
      client.setQueryData(key, state);
      void refreshAlert();
    },
    reload: () => Promise.all([client.invalidateQueries({ queryKey: key }), refreshAlert()]),
  };
}

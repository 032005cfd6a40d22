import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useEffect, useSyncExternalStore } from 'react';
import { translations } from '../i18n';
import { clearMoneyContext, setMoneyContext } from '../money';
import { deriveRegisterStatus, type RegisterRecord, type RegisterStatus } from '../register/register.logic.ts';
import { accountLanguage } from '../i18n';
import { subscribeTakenOver, takenOverNote } from './register-takeover.ts';
import { callService, ServiceAnswerError } from './remote-call.ts';
import type { Operator } from './session.service.ts';
import { useSession } from './session.service.ts';
import { storageKeys, storedRegisterToken } from './stored-identity.ts';
import { readStored, removeStored, writeStored } from './web-storage.ts';

/** The viewer as GET `/users/me` describes them. */
export interface Viewer extends Operator {
  email: string;
  name: string;
  role: 'owner' | 'operator';
  permissions: Record<string, boolean>;
  avatar_hue: number;
  /** How far back an operator may look in the statistics. */
  stats_scope_days: number;
  /** The cap of a manual discount, in percent; null forbids manual discounts. */
  discount_max_pct: number | null;
  locale: string;
  pin_switch_available: boolean;
}

export interface EstablishmentProfile {
  id: string;
  name: string;
  commercial_name: string | null;
  currency: string;
  locale: string;
  legal_country_code: string;
  operating_status?: string;
  went_live_at: string | null;
  /** The till's licence with the service; absent from services that do not give one. */
  licence_number?: string | null;
  logo_url: string | null;
}

/** Stores a last-known name for the sign-in screens; an empty one removes it. */
export function rememberName(key: string, name: string | null | undefined): void {
  if (name) writeStored('local', key, name);
  else removeStored('local', key);
}

export function useViewer(): Viewer | Operator | null {
  const { token, knownOperator } = useSession();
  const query = useQuery({
    queryKey: ['me', token],
    enabled: token !== null,
    queryFn: async () => {
      const viewer = await callService<Viewer>('/users/me');
      accountLanguage.accountLanguageKnown(viewer.locale);
      return viewer;
    },
  });
  if (query.data) return query.data;
  return knownOperator && knownOperator.token === token ? knownOperator.operator : null;
}

/** The shop profile; ready once it answered or failed, never without a token. */
export function useEstablishmentProfile(): { ready: boolean; profile: EstablishmentProfile | null } {
  const { token } = useSession();
  const query = useQuery({
    queryKey: ['establishment', token],
    enabled: token !== null,
    retry: false,
    queryFn: async () => {
      try {
        const shop = await callService<EstablishmentProfile>('/establishments/me');
        setMoneyContext(shop);
        rememberName(storageKeys.establishmentName, shop.name);
        if (shop.locale !== 'fr') await translations.load(shop.locale).catch(() => {});
        return shop;
      } catch {
        setMoneyContext(null);
        return null;
      }
    },
  });
  useEffect(() => {
    if (token === null) clearMoneyContext();
  }, [token]);
  return { ready: token !== null && query.isSuccess, profile: query.data ?? null };
}

type StatusAnswer = { kind: 'register'; register: RegisterRecord } | { kind: 'not-found' } | { kind: 'failed' };

async function fetchOwnRegister(): Promise<StatusAnswer> {
  try {
    const register = await callService<RegisterRecord>('/terminals/me');
    rememberName(storageKeys.registerLabel, register.label);
    return { kind: 'register', register };
  } catch (error) {
    if (error instanceof ServiceAnswerError && error.status === 404) return { kind: 'not-found' };
    return { kind: 'failed' };
  }
}

export const registerStatusKey = (token: string | null) => ['my-register', token];

/** This computer's register status; fetched once per token and again when the taken-over note changes. */
export function useRegisterStatus(): RegisterStatus {
  const { token } = useSession();
  const client = useQueryClient();
  const note = useSyncExternalStore(subscribeTakenOver, takenOverNote);
  useEffect(() => subscribeTakenOver(() => void client.invalidateQueries({ queryKey: ['my-register'] })), [client]);
  const query = useQuery({
    queryKey: registerStatusKey(token),
    enabled: token !== null,
    staleTime: Infinity,
    retry: false,
    queryFn: fetchOwnRegister,
  });
  return deriveRegisterStatus({
    hasSessionToken: token !== null,
    answer: query.data ?? { kind: 'pending' },
    registerTokenStored: storedRegisterToken() !== null,
    storedLabel: readStored('local', storageKeys.registerLabel) || null,
    takenOver: note,
  });
}

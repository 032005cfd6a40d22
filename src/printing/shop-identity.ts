/**
 * Who the shop's documents say issued them: the company identity, the establishment's legal
 * record and its document locale, read through the server-state cache.
 */
import { useQuery, type QueryClient } from '@tanstack/react-query';
import type { CompanyIdentity, EstablishmentLegal } from '@tarvo/caisse-core';
import { activeCurrency } from '../money';
import { queryKey } from '../services/query-keys.ts';
import { callService } from '../services/remote-call.ts';
import { useSession } from '../services/session.service.ts';

/** The shop's document language and time zone. */
export interface EstablishmentLocale {
  locale?: string | null;
  timezone?: string | null;
}

export interface ShopIdentity {
  company: CompanyIdentity | null;
  establishmentLegal: EstablishmentLegal | null;
  localeSettings: EstablishmentLocale | null;
}

const identityQueries = (token: string | null) =>
  [
    { queryKey: queryKey('companyIdentity', token), queryFn: () => callService<CompanyIdentity>('/company') },
    { queryKey: queryKey('establishmentLegal', token), queryFn: () => callService<EstablishmentLegal>('/establishments/me/legal') },
    { queryKey: queryKey('establishmentLocale', token), queryFn: () => callService<EstablishmentLocale>('/establishments/me/locale') },
  ] as const;

/** The three records as the cache holds them; each is null until it loaded, or when it failed. */
export function useShopIdentity(): ShopIdentity & { pending: boolean } {
  const { token } = useSession();
  const [company, legal, locale] = identityQueries(token);
  const enabled = token !== null;
  const answers = [useQuery({ ...company, enabled }), useQuery({ ...legal, enabled }), useQuery({ ...locale, enabled })] as const;
  return {
    company: answers[0].data ?? null,
    establishmentLegal: answers[1].data ?? null,
    localeSettings: answers[2].data ?? null,
    pending: answers.some((answer) => answer.isPending && enabled),
  };
}

/** The three records from the cache, fetched when missing; a record that cannot be had is null. */
export async function fetchShopIdentity(client: QueryClient, token: string | null): Promise<ShopIdentity> {
  const [company, legal, locale] = identityQueries(token);
  const [companyRecord, legalRecord, localeRecord] = await Promise.all([
    client.fetchQuery<CompanyIdentity>(company).catch(() => null),
    client.fetchQuery<EstablishmentLegal>(legal).catch(() => null),
    client.fetchQuery<EstablishmentLocale>(locale).catch(() => null),
  ]);
  return { company: companyRecord, establishmentLegal: legalRecord, localeSettings: localeRecord };
}

/** The shop's currency, or none before a shop is chosen (documents then take the country's). */
export function shopCurrency(): string | null {
  try {
    return activeCurrency();
  } catch {
    return null;
  }
}

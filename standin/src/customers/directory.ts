// The shop's customers as lists read them: filtered, sorted and paged, counted, their tags, and
// which addresses are already known.

import { customerEmailMatch, customerFilters, customerListQuery, type CustomerFilters, type CustomerListQuery } from '@tarvo/caisse-core';
import type { Db } from '../db/database.ts';
import { validate } from '../http/body.ts';
import { route, type Route, type RouteContext } from '../http/routes.ts';
import type { CustomerData } from './customers.ts';
import { presentedCustomers } from './routes.ts';
import { savedSegmentMembers } from '../segments/evaluate.ts';

/** A stored customer with the fields lists look at; records grow, so every field is read as optional. */
export type CustomerView = CustomerData & {
  id: string;
  updated_at: string;
  created_at: string;
  origin_establishment_id?: string | null;
  [field: string]: unknown;
};

export const queryObject = (query: URLSearchParams) => Object.fromEntries([...query.entries()].filter(([, value]) => value !== ''));

/** Every customer of the shop as the service answers them (last activity as `updated_at`), oldest first. */
export const shopCustomers = (db: Db, establishmentId: string) => presentedCustomers(db, establishmentId) as CustomerView[];

/** The name a list shows and sorts by: the company's, else the person's. */
export function displayNameOf(customer: Pick<CustomerData, 'company_name' | 'first_name' | 'last_name'>): string {
  const person = [customer.first_name, customer.last_name].filter(Boolean).join(' ');
  return customer.company_name || person;
}

const typeOf = (customer: CustomerView) => customer.customer_type ?? (customer.company_name ? 'company' : 'individual');
const fold = (text: string) => text.normalize('NFD').replace(/\p{M}/gu, '').toLowerCase();

function matchesSearch(customer: CustomerView, q: string): boolean {
  const wanted = fold(q);
  const digits = q.replace(/\D/g, '');
  const texts = [displayNameOf(customer), `${customer.last_name ?? ''} ${customer.first_name ?? ''}`, customer.email ?? '', customer.vat_number ?? ''];
  if (texts.some((text) => fold(text).includes(wanted))) return true;
  const phones = [customer.phone, customer.phone_landline].filter((phone): phone is string => typeof phone === 'string');
  return digits.length >= 3 && phones.some((phone) => phone.replace(/\D/g, '').includes(digits));
}

/** The customers the filters keep; a segment filter keeps the members given (none when not given). */
export function filterCustomers(customers: readonly CustomerView[], filters: CustomerFilters, segmentMembers?: ReadonlySet<string>): CustomerView[] {
  return customers.filter(
    (customer) =>
      (filters.segment_id === undefined || segmentMembers?.has(customer.id) === true) &&
      (filters.status === undefined || (customer.status ?? 'active') === filters.status) &&
      (filters.customer_type === undefined || typeOf(customer) === filters.customer_type) &&
      (filters.tag === undefined || (customer.tags ?? []).includes(filters.tag)) &&
      (filters.origin_establishment_id === undefined || customer.origin_establishment_id === filters.origin_establishment_id) &&
      (!filters.q || matchesSearch(customer, filters.q)),
  );
}

const collator = new Intl.Collator('fr', { sensitivity: 'base', numeric: true });
const SORT_TEXT: Record<CustomerListQuery['sort'], (customer: CustomerView) => string> = {
  name: (customer) => (customer.company_name || [customer.last_name, customer.first_name].filter(Boolean).join(' ')),
  email: (customer) => customer.email ?? '',
  activity: (customer) => customer.updated_at,
};

/** Sorted by the key, ties by id so that pages never overlap; blanks last whatever the order. */
export function sortCustomers(customers: readonly CustomerView[], sort: CustomerListQuery['sort'], order: CustomerListQuery['order']): CustomerView[] {
  const text = SORT_TEXT[sort];
  const sign = order === 'asc' ? 1 : -1;
  return [...customers].sort((a, b) => {
    const [left, right] = [text(a), text(b)];
    if (!left !== !right) return left ? -1 : 1;
    const compared = sort === 'activity' ? left.localeCompare(right) : collator.compare(left, right);
    return sign * compared || a.id.localeCompare(b.id);
  });
}

const shopOf = (context: RouteContext<unknown>) => context.session!.establishmentId;

/** The shop's customers the filters keep, a segment evaluated by the service. */
export function listedCustomers(context: RouteContext<unknown>, filters: CustomerFilters): CustomerView[] {
  const { db } = context.services;
  const members = filters.segment_id === undefined ? undefined : savedSegmentMembers(db, shopOf(context), filters.segment_id, context.services.now());
  return filterCustomers(shopCustomers(db, shopOf(context)), filters, members);
}

export const customerDirectoryRoutes: Route[] = [
  route({
    method: 'GET',
    path: '/customers',
    access: 'session',
    permission: 'can_view_customers',
    handle(context) {
      const query = validate(customerListQuery, queryObject(context.query));
      const kept = sortCustomers(listedCustomers(context, query), query.sort, query.order);
      return { body: { items: kept.slice(query.offset, query.offset + query.limit), total: kept.length } };
    },
  }),
  route({
    method: 'GET',
    path: '/customers/count',
    access: 'session',
    permission: 'can_view_customers',
    handle(context) {
      const filters = validate(customerFilters, queryObject(context.query));
      return { body: { count: listedCustomers(context, filters).length } };
    },
  }),
  route({
    method: 'GET',
    path: '/customers/tags',
    access: 'session',
    permission: 'can_view_customers',
    handle(context) {
      const tags = new Set(shopCustomers(context.services.db, shopOf(context)).flatMap((customer) => customer.tags ?? []));
      return { body: { tags: [...tags].sort(collator.compare) } };
    },
  }),
  route({
    method: 'POST',
    path: '/customers/match-emails',
    access: 'session',
    permission: 'can_view_customers',
    body: customerEmailMatch,
    handle(context) {
      const known = new Map<string, string>();
      for (const customer of shopCustomers(context.services.db, shopOf(context))) {
        if (customer.email) known.set(customer.email.toLowerCase(), customer.id);
      }
      const matches = context.body.emails
        .filter((email) => known.has(email.toLowerCase()))
        .map((email) => ({ email, customer_id: known.get(email.toLowerCase())! }));
      return { body: { matches } };
    },
  }),
];

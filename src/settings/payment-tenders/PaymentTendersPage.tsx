import {
  addableSchemes, hiddenBuiltIns, hideTender, moveTender, PAYMENT_SCHEMES, SCHEME_KINDS, showTender, TILL_TENDER_LABEL_KEYS, tenderKey, tenderSaveErrorKey, tillTenderOf,
  type OfferedTender,
} from '@tarvo/caisse-core';
import { useQueryClient } from '@tanstack/react-query';
import { ArrowDown, ArrowUp } from 'lucide-react';
import { useMemo, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Card, Field, HStack, Icon, Spinner, Text, TextInput, VStack } from '../../components';
import { errorMessage } from '../../errors/code-table.ts';
import { paymentTendersKey, savePaymentTenders, usePaymentTenders, type PaymentTenders } from '../../services/payment-tenders.service.ts';
import { useEstablishmentProfile } from '../../services/session-queries.ts';
import { useSession } from '../../services/session.service.ts';
import { AutosaveStatus } from '../AutosaveStatus';
import { latestSaveQueue } from './latest-save-queue.ts';
import './payment-tenders.css';

const keyOf = (tender: OfferedTender) => tenderKey(tender.method, tender.payment_scheme);

function useTenderName() {
  const { t } = useTranslation();
  return (tender: OfferedTender) => {
    const till = tillTenderOf(tender.method);
    const method = till ? t(TILL_TENDER_LABEL_KEYS[till]) : tender.method;
    const scheme = tender.payment_scheme ? (tender.scheme_label ?? PAYMENT_SCHEMES.find((entry) => entry.slug === tender.payment_scheme)?.displayName ?? tender.payment_scheme) : null;
    return { name: scheme ?? method, under: scheme ? method : null };
  };
}

/** The tenders the shop offers at its tills: order, show and hide, add a scheme; every change saves itself. */
export function PaymentTendersPage() {
  const { t } = useTranslation();
  const tenders = usePaymentTenders();
  if (tenders.isPending) return <Spinner />;
  if (tenders.isError) return <Callout tone="error">{t('payment_tenders.load_error')}</Callout>;
  return <TenderList saved={tenders.data.tenders} />;
}

function TenderList({ saved }: { saved: readonly OfferedTender[] }) {
  const { t } = useTranslation();
  const { token } = useSession();
  const client = useQueryClient();
  const { profile } = useEstablishmentProfile();
  const nameOf = useTenderName();
  // What the owner sees while saves are under way; the cached list otherwise.
  const [edited, setEdited] = useState<readonly OfferedTender[] | null>(null);
  const [state, setState] = useState<'idle' | 'saving' | 'saved' | 'error'>('idle');
  const [notice, setNotice] = useState<string | null>(null);
  const [search, setSearch] = useState('');
  // One queue for the page's life; its answers go to this session's cache.
  const [queue] = useState(() =>
    latestSaveQueue(savePaymentTenders, {
      saved(answer, settled) {
        client.setQueryData<PaymentTenders>(paymentTendersKey(token), answer);
        if (settled) {
          setEdited(null);
          setState('saved');
        }
      },
      failed(error) {
        setEdited(null);
        setState('error');
        setNotice(tenderSaveErrorKey(errorMessage(error)));
      },
    }),
  );
  const list = edited ?? saved;

  const change = (next: readonly OfferedTender[]) => {
    if (next === list) return;
    setNotice(null);
    setEdited(next);
    setState('saving');
    queue.push(next);
  };
  const hide = (tender: OfferedTender) => {
    const result = hideTender(list, tender);
    if (result.ok) change(result.list);
    else setNotice('payment_tenders.last_built_in');
  };

  const addable = useMemo(() => {
    const needle = search.trim().toLocaleLowerCase();
    return addableSchemes(list, profile?.legal_country_code ?? null).filter((entry) => !needle || entry.displayName.toLocaleLowerCase().includes(needle));
  }, [list, profile?.legal_country_code, search]);

  const row = (tender: OfferedTender, actions: ReactNode) => {
    const { name, under } = nameOf(tender);
    return (
      <li key={keyOf(tender)} className="tv-tenders__row" data-testid="tender-row" data-tender={keyOf(tender)}>
        <VStack gap="xxs">
          <Text weight="medium">{name}</Text>
          {under && <Text size="caption" tone="muted">{under}</Text>}
        </VStack>
        <HStack gap="xs">{actions}</HStack>
      </li>
    );
  };

  return (
    <Card testId="payment-tenders">
      <VStack gap="md">
        <Text tone="muted">{t('payment_tenders.intro')}</Text>
        {notice && <Callout tone={notice === 'payment_tenders.last_built_in' ? 'warning' : 'error'} testId="payment-tenders-notice">{t(notice)}</Callout>}
        <VStack gap="xs">
          <Text weight="semibold">{t('payment_tenders.offered')}</Text>
          <ul className="tv-tenders" data-testid="tenders-offered">
            {list.map((tender, index) => {
              const { name } = nameOf(tender);
              return row(
                tender,
                <>
                  <Button variant="ghost" size="sm" label={t('payment_tenders.move_up', { name })} disabled={index === 0} onClick={() => change(moveTender(list, index, -1))} testId="tender-up">
                    <Icon icon={ArrowUp} />
                  </Button>
                  <Button variant="ghost" size="sm" label={t('payment_tenders.move_down', { name })} disabled={index === list.length - 1} onClick={() => change(moveTender(list, index, 1))} testId="tender-down">
                    <Icon icon={ArrowDown} />
                  </Button>
                  <Button variant="outline" size="sm" onClick={() => hide(tender)} testId="tender-hide">
                    {t(tender.payment_scheme ? 'payment_tenders.remove' : 'payment_tenders.hide')}
                  </Button>
                </>,
              );
            })}
          </ul>
        </VStack>
        <VStack gap="xs">
          <Text weight="semibold">{t('payment_tenders.hidden')}</Text>
          <Text size="caption" tone="muted">{t('payment_tenders.hidden_hint')}</Text>
          <ul className="tv-tenders" data-testid="tenders-hidden">
            {hiddenBuiltIns(list).map((tender) =>
              row(
                tender,
                <Button variant="outline" size="sm" onClick={() => change(showTender(list, tender))} testId="tender-show">
                  {t('payment_tenders.show')}
                </Button>,
              ),
            )}
          </ul>
        </VStack>
        <VStack gap="xs">
          <Field label={t('payment_tenders.add')} width="md">
            <TextInput value={search} onChange={setSearch} placeholder={t('payment_tenders.search')} testId="tender-search" />
          </Field>
          {addable.length === 0 && <Text tone="muted">{t('payment_tenders.nothing_to_add')}</Text>}
          {SCHEME_KINDS.map((kind) => {
            const ofKind = addable.filter((entry) => entry.kind === kind);
            if (ofKind.length === 0) return null;
            return (
              <VStack gap="xs" key={kind}>
                <Text size="caption" weight="semibold" tone="muted">{t(`payment_tenders.kind_${kind}`)}</Text>
                <HStack gap="xs" wrap>
                  {ofKind.map((entry) => (
                    <Button key={entry.slug} variant="outline" size="sm" onClick={() => change(showTender(list, { method: kind, payment_scheme: entry.slug, scheme_label: entry.displayName }))} testId={`tender-add-${entry.slug}`}>
                      {entry.displayName}
                    </Button>
                  ))}
                </HStack>
              </VStack>
            );
          })}
        </VStack>
        <HStack justify="flex-end">
          <AutosaveStatus state={state} />
        </HStack>
      </VStack>
    </Card>
  );
}

import { useQueryClient } from '@tanstack/react-query';
import { TRADES, type Trade } from '@tarvo/caisse-core';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Card, HStack, pushToast, Spinner, Text, VStack } from '../../components';
import { keyFor } from '../../errors/code-table.ts';
import { sharedErrorKey } from '../../errors/shared-errors.ts';
import { useSession } from '../../services/session.service.ts';
import { saveTrades, tradesKey, useTrades } from './taxonomy.api.ts';
import { clearTradesDraft, readTradesDraft, sameTrades, toggledTrade, TRADES_ERRORS, writeTradesDraft } from './trades-draft.ts';
import './taxonomy.css';

const errorKeyOf = (error: unknown) => keyFor({ ...TRADES_ERRORS, defaultKey: '' }, error) || sharedErrorKey(error, TRADES_ERRORS.defaultKey);

/** The shop's trades: ticked as a draft, saved together; shelves and favoured branches follow them. */
export function TradesSection() {
  const { t } = useTranslation();
  const { token } = useSession();
  const client = useQueryClient();
  const trades = useTrades();
  const [draft, setDraft] = useState<Trade[] | null>(readTradesDraft);
  const [errorKey, setErrorKey] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);

  if (trades.isPending) return <Spinner />;
  if (trades.isError) return <Callout tone="error">{t('trades.load_error')}</Callout>;
  const saved = trades.data.trades;
  const selection = draft ?? saved;
  const dirty = draft !== null && !sameTrades(draft, saved);

  const toggle = (trade: Trade) => {
    const next = toggledTrade(selection, trade);
    setDraft(next);
    writeTradesDraft(next);
    setErrorKey(null);
  };
  const discard = () => {
    clearTradesDraft();
    setDraft(null);
    setErrorKey(null);
  };
  const save = async () => {
    if (selection.length === 0) {
      setErrorKey('trades.error_required');
      return;
    }
    setSaving(true);
    try {
      const answer = await saveTrades(selection);
      client.setQueryData(tradesKey(token), answer);
      discard();
      pushToast({ message: t('trades.saved') });
      // Shelves follow the trades.
      await Promise.all([client.invalidateQueries({ queryKey: tradesKey(token) }), client.invalidateQueries({ queryKey: ['categories'] })]);
    } catch (error) {
      setErrorKey(errorKeyOf(error));
    } finally {
      setSaving(false);
    }
  };

  return (
    <Card>
      <VStack gap="md">
        <VStack gap="xs">
          <Text as="h2" size="section" weight="semibold">{t('trades.section_title')}</Text>
          <Text tone="muted">{t('trades.section_hint')}</Text>
        </VStack>
        <div className="tv-trades__grid" role="group" aria-label={t('trades.section_title')}>
          {TRADES.map((trade) => (
            <label key={trade} className="tv-trades__choice">
              <input type="checkbox" checked={selection.includes(trade)} onChange={() => toggle(trade)} data-testid={`trade-${trade}`} />
              <Text>{t(`trades.${trade}`)}</Text>
            </label>
          ))}
        </div>
        {errorKey && <Callout tone="error" testId="trades-error">{t(errorKey)}</Callout>}
        <HStack gap="sm">
          <Button onClick={() => void save()} disabled={!dirty || saving} testId="trades-save">{t('trades.save')}</Button>
          {dirty && (
            <Button variant="ghost" onClick={discard} testId="trades-discard">{t('trades.discard')}</Button>
          )}
          {dirty && <Text size="caption" tone="warning">{t('trades.unsaved')}</Text>}
        </HStack>
      </VStack>
    </Card>
  );
}

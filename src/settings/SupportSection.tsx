import { useState, useSyncExternalStore } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Card, HStack, pushToast, Segmented, Text, VStack } from '../components';
import { useActiveMessenger } from '../help/messenger/use-messenger.ts';
import { diagnostics } from '../services/diagnostics.service.ts';
import { anomalyCount, diagnosticsRows, holdsOnlyStarts, type DiagnosticsFilter } from './diagnostics-list.ts';
import './diagnostics.css';

/** The till's own log for support: what it keeps, filtered to its anomalies or whole, copied or cleared on request. */
export function SupportSection() {
  const { t } = useTranslation();
  const entries = useSyncExternalStore(diagnostics.subscribe, diagnostics.entries);
  const messenger = useActiveMessenger();
  const [filter, setFilter] = useState<DiagnosticsFilter>('problems');
  const [copied, setCopied] = useState(false);
  const rows = diagnosticsRows(entries, filter);
  const nothingToHand = holdsOnlyStarts(entries);
  const copy = () =>
    navigator.clipboard.writeText(diagnostics.reportText()).then(
      () => setCopied(true),
      () => pushToast({ message: t('diagnostics.copy_failed'), tone: 'error' }),
    );
  return (
    <Card>
      <VStack gap="sm">
        <Text weight="semibold">{t('diagnostics.section_name')}</Text>
        <Callout tone="info">{t('diagnostics.privacy_note')}</Callout>
        {messenger && (
          <HStack gap="sm" align="center" justify="space-between">
            <Text tone="muted">{t('diagnostics.send_to_support')}</Text>
            <Button variant="outline" size="sm" onClick={() => messenger.show()} testId="diagnostics-send-to-support">
              {t('support.write_button')}
            </Button>
          </HStack>
        )}
        <HStack gap="sm" align="center" justify="space-between" wrap>
          <Segmented<DiagnosticsFilter>
            label={t('diagnostics.filter_label')}
            size="sm"
            value={filter}
            onChange={setFilter}
            options={[
              { value: 'problems', label: t('diagnostics.filter_problems', { number: anomalyCount(entries) }), testId: 'diagnostics-filter-problems' },
              { value: 'all', label: t('diagnostics.filter_all'), testId: 'diagnostics-filter-all' },
            ]}
          />
          <HStack gap="sm">
            <Button variant="secondary" onClick={() => void copy()} disabled={nothingToHand} testId="diagnostics-copy">
              {t(copied ? 'diagnostics.copied' : 'diagnostics.copy')}
            </Button>
            <Button
              variant="ghost"
              onClick={() => {
                diagnostics.clear();
                setCopied(false);
              }}
              disabled={nothingToHand}
              testId="diagnostics-clear"
            >
              {t('diagnostics.clear')}
            </Button>
          </HStack>
        </HStack>
        {rows.length === 0 ? (
          <VStack gap="xxs">
            <Text weight="semibold">{t('diagnostics.empty_title')}</Text>
            <Text tone="muted">{t('diagnostics.empty_desc')}</Text>
          </VStack>
        ) : (
          <ol className="tv-diagnostics" data-testid="diagnostics-list">
            {rows.map((row) => (
              <li key={row.id} className="tv-diagnostics__row">
                <Text mono tone="muted">{row.time}</Text>
                <Text mono tone={row.anomaly ? 'danger' : 'muted'} weight="semibold">
                  {row.label}
                </Text>
                <Text mono>{row.text}</Text>
              </li>
            ))}
          </ol>
        )}
      </VStack>
    </Card>
  );
}

import { useTranslation } from 'react-i18next';
import { Button, HStack, Text, VStack } from '../components';

/** What the list shows without rows: an empty period, or filters that leave nothing, with the way back. */
export function JournalEmpty({ periodEmpty, activeCount, onReset }: { periodEmpty: boolean; activeCount: number; onReset(): void }) {
  const { t } = useTranslation();
  if (periodEmpty) return <Text tone="muted">{t('journal.empty')}</Text>;
  return (
    <VStack gap="xs">
      <HStack gap="sm" align="center">
        <Text tone="muted">{t('journal.filter_empty')}</Text>
        <Button variant="link" onClick={onReset}>
          {t('journal.reset_filters', { count: activeCount })}
        </Button>
      </HStack>
      <Text tone="muted" size="caption">
        {t('journal.filter_empty_hint')}
      </Text>
    </VStack>
  );
}

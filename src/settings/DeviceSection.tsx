import { useEffect, useState, useSyncExternalStore } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Card, HStack, Switch, Text, VStack } from '../components';
import { feedback } from '../services/feedback.service.ts';

/** What belongs to this computer rather than to the shop. */
export function DeviceSection() {
  return <FeedbackSoundRow />;
}

/** The till's tones: on or off for this computer, and a test of the three of them. */
function FeedbackSoundRow() {
  const { t } = useTranslation();
  const soundOn = useSyncExternalStore(feedback.subscribe, feedback.soundEnabled);
  const [saveFailed, setSaveFailed] = useState(false);
  useEffect(() => () => feedback.cancelTestSequence(), []);
  return (
    <Card testId="feedback-sound">
      <VStack gap="sm">
        <HStack gap="md" align="center" justify="space-between" className="tv-setting-row">
          <VStack gap="xxs" className="tv-setting-row__text">
            <Text weight="semibold">{t('feedbackSound.title')}</Text>
            <Text tone="muted">{t('feedbackSound.description')}</Text>
          </VStack>
          <HStack gap="sm" align="center" className="tv-setting-row__controls">
            <Button variant="ghost" size="sm" onClick={() => feedback.playTestSequence()} disabled={!soundOn} testId="feedback-sound-test">
              {t('feedbackSound.test')}
            </Button>
            <Switch checked={soundOn} onChange={(on) => setSaveFailed(!feedback.setSoundEnabled(on))} label={t('feedbackSound.title')} testId="feedback-sound-switch" />
          </HStack>
        </HStack>
        {saveFailed && <Callout tone="warning">{t('feedbackSound.save_failed')}</Callout>}
      </VStack>
    </Card>
  );
}

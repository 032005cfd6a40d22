import { GIFT_CARD_BACKGROUND_MAX_BYTES } from '@tarvo/caisse-core';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Card, Field, HStack, Switch, Text, TextInput, VStack, pushToast } from '../components';
import { refusalText } from '../errors/refusal-text.ts';
import { queryKey } from '../services/query-keys.ts';
import { useSession } from '../services/session.service.ts';
import { fetchCardDesign, removeCardBackground, saveCardDesign, uploadCardBackground, type CardDesign } from './gift-card-settings.api.ts';

const LINE_COUNT = 3;
const NAME_MAX = 48;
const LINE_MAX = 60;
const VERSO_MAX = 240;
const VERSO_MAX_LINES = 7;

/** How the shop's gift cards look: name, colour, lines, the back's text, the logo and a background. */
export function CardDesignForm() {
  const { token } = useSession();
  const design = useQuery({ queryKey: queryKey('giftCardDesign', token), enabled: token !== null, queryFn: fetchCardDesign });
  return design.data ? <DesignFields key={JSON.stringify(design.data)} saved={design.data} /> : null;
}

function DesignFields({ saved }: { saved: CardDesign }) {
  const { t } = useTranslation();
  const { token } = useSession();
  const client = useQueryClient();
  const [name, setName] = useState(saved.name ?? '');
  const [color, setColor] = useState(saved.color);
  const [lines, setLines] = useState(() => Array.from({ length: LINE_COUNT }, (_, index) => saved.lines[index] ?? ''));
  const [verso, setVerso] = useState(saved.verso ?? '');
  const [showLogo, setShowLogo] = useState(saved.show_logo);
  const [busy, setBusy] = useState(false);
  const versoFits = verso.length <= VERSO_MAX && verso.split('\n').length <= VERSO_MAX_LINES;
  const valid = name.trim().length <= NAME_MAX && lines.every((line) => line.trim().length <= LINE_MAX) && versoFits;

  const run = async (action: () => Promise<CardDesign>) => {
    setBusy(true);
    try {
      client.setQueryData(queryKey('giftCardDesign', token), await action());
      pushToast({ message: t('gift_card_design.saved'), tone: 'positive' });
    } catch (error) {
      pushToast({ message: refusalText([], error, t, 'gift_card_design.save_failed'), tone: 'error' });
    } finally {
      setBusy(false);
    }
  };
  const save = () =>
    run(() =>
      saveCardDesign({
        name: name.trim() || null,
        color: color.toUpperCase(),
        lines: lines.map((line) => line.trim()).filter(Boolean),
        verso: verso.trim() || null,
        show_logo: showLogo,
      }),
    );
  const upload = (file: File | undefined) => {
    if (!file) return;
    if (file.size > GIFT_CARD_BACKGROUND_MAX_BYTES) return pushToast({ message: t('gift_card_design.background_too_large'), tone: 'error' });
    void run(() => uploadCardBackground(file));
  };

  return (
    <Card testId="gift-card-design">
      <VStack gap="md">
        <Text weight="semibold">{t('gift_card_design.design_title')}</Text>
        <HStack gap="sm" wrap>
          <Field label={t('gift_card_design.name')} width="sm">
            <TextInput value={name} onChange={setName} maxLength={NAME_MAX} testId="gift-card-design-name" />
          </Field>
          <Field label={t('gift_card_design.color')} width="sm">
            <input type="color" value={color} onChange={(event) => setColor(event.target.value.toUpperCase())} data-testid="gift-card-design-color" />
          </Field>
        </HStack>
        {lines.map((line, index) => (
          <Field key={index} label={t('gift_card_design.line', { number: index + 1 })}>
            <TextInput value={line} onChange={(text) => setLines((all) => all.map((other, position) => (position === index ? text : other)))} maxLength={LINE_MAX} testId={`gift-card-design-line-${index + 1}`} />
          </Field>
        ))}
        <Field label={t('gift_card_design.verso')} error={versoFits ? undefined : t('gift_card_design.verso_too_long', { max: VERSO_MAX, lines: VERSO_MAX_LINES })}>
          <textarea className="tv-input" rows={4} value={verso} onChange={(event) => setVerso(event.target.value)} data-testid="gift-card-design-verso" />
        </Field>
        <HStack justify="space-between">
          <Text>{t('gift_card_design.show_logo')}</Text>
          <Switch checked={showLogo} onChange={setShowLogo} label={t('gift_card_design.show_logo')} testId="gift-card-design-logo" />
        </HStack>
        <HStack gap="sm" wrap>
          <Text>{saved.has_background ? t('gift_card_design.background_set') : t('gift_card_design.background_none')}</Text>
          <input type="file" accept="image/png,image/jpeg" disabled={busy} onChange={(event) => upload(event.target.files?.[0])} data-testid="gift-card-design-background" />
          {saved.has_background && (
            <Button size="sm" variant="ghost" onClick={() => void run(removeCardBackground)} disabled={busy} testId="gift-card-design-background-remove">
              {t('gift_card_design.background_remove')}
            </Button>
          )}
        </HStack>
        <HStack justify="flex-end">
          <Button onClick={() => void save()} disabled={busy || !valid} testId="gift-card-design-save">
            {t('gift_card_design.save')}
          </Button>
        </HStack>
      </VStack>
    </Card>
  );
}

import { useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Card, HStack, Switch, Text, VStack, useDirtyCloseGuard } from '../../components';
import { codeMatches, errorMessage } from '../../errors/code-table.ts';
import { createSaveScope, type SaveScope } from '../../settings/save-scope.ts';
import {
  DOCUMENT_TEMPLATE_KINDS,
  defaultLocaleOf,
  hasDefaultText,
  isDirty,
  isEnabled,
  languageLabel,
  languagesWithText,
  normalisedParagraphs,
  textRefusal,
  type DocumentTemplateKind,
  type HeldText,
  type MessageTemplate,
} from './template-model.ts';
import { useDocumentTemplates, useSaveTemplate } from './templates.api.ts';
import { TemplateTextDialog } from './TemplateTextDialog';
import '../email.css';

type Family = ReturnType<typeof useDocumentTemplates>;

/** The texts that pre-fill the shop's document e-mails: switches apply at once, texts wait for the page's save. */
export function CustomerMessagesSection() {
  const { t } = useTranslation();
  const family = useDocumentTemplates();
  const scope = useMemo(() => createSaveScope(), []);
  useDirtyCloseGuard(
    () => scope.count() > 0,
    async () => (await scope.saveAll()).stoppedAt === null,
  );
  return (
    <div className="tv-email__templates" data-testid="customer-messages">
      <Card>
        <VStack gap="md">
          <Text size="section" weight="semibold">
            {t('customer_messages.group_documents')}
          </Text>
          {DOCUMENT_TEMPLATE_KINDS.map((kind, index) => (
            <TemplateRow key={kind} kind={kind} order={index + 1} family={family} scope={scope} />
          ))}
          <Text size="caption" tone="muted">
            {t('customer_messages.switch_note')}
          </Text>
        </VStack>
      </Card>
      <SaveBar scope={scope} />
    </div>
  );
}

function SaveBar({ scope }: { scope: SaveScope }) {
  const { t } = useTranslation();
  const snapshot = useSyncExternalStore(scope.subscribe, () => `${scope.count()}:${scope.isSaving()}`);
  const [count, saving] = [scope.count(), scope.isSaving()];
  if (count === 0 && !saving) return null;
  return (
    <div className="tv-email__save-bar" data-testid="settings-save-bar" data-state={snapshot}>
      <Text weight="semibold">{t('customer_messages.unsaved', { count })}</Text>
      <HStack gap="sm">
        <Button variant="secondary" disabled={saving} onClick={() => scope.discardAll()} testId="settings-save-bar-discard">
          {t('customer_messages.discard')}
        </Button>
        <Button disabled={saving} onClick={() => void scope.saveAll()} testId="settings-save-bar-save">
          {saving ? t('customer_messages.saving') : t('customer_messages.save')}
        </Button>
      </HStack>
    </div>
  );
}

interface TemplateRowProps {
  kind: DocumentTemplateKind;
  order: number;
  family: Family;
  scope: SaveScope;
}

function TemplateRow({ kind, order, family, scope }: TemplateRowProps) {
  const { t } = useTranslation();
  const saveTemplate = useSaveTemplate();
  const stored: MessageTemplate | null = family.data ? (family.data.find((item) => item.kind === kind) ?? { kind }) : null;
  const [held, setHeld] = useState<HeldText | null>(null);
  const [editing, setEditing] = useState(false);
  const [saving, setSaving] = useState(false);
  const [switching, setSwitching] = useState<boolean | null>(null);
  const [error, setError] = useState<string | null>(null);
  const busy = useRef({ saving: false, switching: false });
  const title = t(`customer_messages.kind.${kind}.title`);
  const dirty = stored !== null && isDirty(stored, held);
  const blockId = `message-${kind}`;

  const save = async (): Promise<boolean> => {
    if (!stored || !held || !isDirty(stored, held)) return true;
    if (busy.current.saving) return false;
    const paragraphs = normalisedParagraphs(held.paragraphs);
    const refusal = Object.values(paragraphs).map(textRefusal).find((found) => found !== null);
    if (refusal) {
      setError(t(refusal.key, refusal.values));
      return false;
    }
    busy.current.saving = true;
    setSaving(true);
    setError(null);
    try {
      await saveTemplate(kind, { paragraphs, default_locale: held.defaultLocale });
      setHeld(null);
      return true;
    } catch (failure) {
      const message = errorMessage(failure);
      const link = codeMatches(message, 'WORKSHOP_PARAGRAPH_HAS_LINK', 'contains');
      const unknown = codeMatches(message, 'MESSAGE_UNKNOWN_VARIABLE', 'contains');
      const refused = unknown ? Object.values(paragraphs).map(textRefusal).find((found) => found !== null) : null;
      setError(link ? t('customer_messages.has_link') : refused ? t(refused.key, refused.values) : t('customer_messages.save_failed'));
      return false;
    } finally {
      busy.current.saving = false;
      setSaving(false);
    }
  };
  const latestSave = useRef(save);
  latestSave.current = save;

  useEffect(() => {
    scope.set(blockId, order, {
      dirty,
      blocked: false,
      save: () => latestSave.current(),
      discard: () => {
        setHeld(null);
        setError(null);
      },
    });
  }, [dirty]);
  useEffect(() => () => scope.remove(blockId), []);

  const toggle = async (enabled: boolean) => {
    if (!stored || busy.current.switching || enabled === isEnabled(stored)) return;
    busy.current.switching = true;
    setSwitching(enabled);
    setError(null);
    try {
      await saveTemplate(kind, { enabled });
    } catch {
      setError(t('customer_messages.switch_failed'));
    } finally {
      busy.current.switching = false;
      setSwitching(null);
    }
  };

  const shownText: HeldText | null = stored ? (held ?? { paragraphs: stored.paragraphs ?? {}, defaultLocale: defaultLocaleOf(stored) }) : null;
  const languages = shownText ? languagesWithText(shownText.paragraphs) : [];
  const enabled = switching ?? (stored ? isEnabled(stored) : false);

  return (
    <div className="tv-email__template-row" data-save-section={blockId} data-testid={`template-row-${kind}`}>
      <HStack justify="space-between" align="flex-start" gap="md">
        <VStack gap="xs">
          <Text weight="semibold">{title}</Text>
          <Text size="caption" tone="muted">
            {t(`customer_messages.kind.${kind}.hint`)}
          </Text>
          {family.isPending && <Text tone="muted">{t('customer_messages.loading')}</Text>}
          {family.isError && <Text tone="danger">{t('customer_messages.load_failed')}</Text>}
          {shownText && (
            <span data-testid={`template-summary-${kind}`}>
              <Text size="caption">
                {languages.length > 0
                  ? t('customer_messages.text_in', { languages: languages.map(languageLabel).join(', ') })
                  : stored && hasDefaultText(stored)
                    ? t('customer_messages.default_text')
                    : t('customer_messages.no_text')}
              </Text>
            </span>
          )}
          {error && (
            <span role="alert" data-testid={`template-error-${kind}`}>
              <Text size="caption" tone="danger">
                {error}
              </Text>
            </span>
          )}
        </VStack>
        <VStack gap="sm" align="flex-end">
          <Switch checked={enabled} onChange={(next) => void toggle(next)} label={t(`customer_messages.kind.${kind}.enabled`)} disabled={!stored} testId={`template-switch-${kind}`} />
          <Button variant="secondary" size="sm" disabled={!stored || !enabled} onClick={() => setEditing(true)} testId={`template-edit-${kind}`}>
            {t('customer_messages.edit')}
          </Button>
        </VStack>
      </HStack>
      {editing && stored && shownText && (
        <TemplateTextDialog title={title} item={stored} held={shownText} onChange={setHeld} saving={saving} onClose={() => setEditing(false)} />
      )}
    </div>
  );
}

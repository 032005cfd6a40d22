import { useEffect, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { normaliseReviewUrl } from '@tarvo/caisse-core';
import { Button, Callout, Card, Field, HStack, Segmented, Switch, Text, TextInput, VStack } from '../../components';
import { errorMessage } from '../../errors/code-table.ts';
import { useFullViewer } from '../../permissions/use-permissions.ts';
import { useEstablishmentProfile } from '../../services/session-queries.ts';
import { useSaveBlock } from '../../settings/page-save';
import { useSettingsDraft } from '../../settings/settings-drafts.ts';
import { displayIdentityOf } from '../controller/use-display-shell.ts';
import { useCustomerDisplayRecord, useSaveCustomerDisplayRecord, type CustomerDisplayRecord } from '../controller/shop-settings.ts';
import { isDisplayLanguage } from '../page/display-state';
import { displayTexts } from '../texts';
import {
  bodyOf,
  counterOf,
  draftOf,
  hasTexts,
  previewSettingsOf,
  refusalTarget,
  reviewProblems,
  sameDraft,
  saveBlocked,
  SWITCH_FIELDS,
  tabOfField,
  withinLimit,
  withoutTexts,
  type CustomDraft,
  type PreviewTab,
  type RefusalTarget,
  type SwitchField,
  type TextField,
} from './display-custom.logic.ts';
import { DisplayPreview } from './DisplayPreview';
import { previewSnapshot } from './preview-snapshot.ts';
import './display-settings.css';

export const CUSTOM_DRAFT_KEY = 'customerDisplay.edits';
export const CUSTOM_BLOCK_ID = 'customer-display-custom';
const WIDE_FROM_PX = 600;
const PREVIEW_WIDTH_PX = 300;

/** The shop's own words on every customer display of the shop: the owner edits them, others read them. */
export function DisplayCustomSection() {
  const { t } = useTranslation();
  const viewer = useFullViewer();
  const record = useCustomerDisplayRecord();
  let body: ReactNode;
  if (record.isPending) body = <Text tone="muted">{t('displayCustom.loading')}</Text>;
  else if (record.isError) body = <Callout tone="warning" testId="display-custom-load-failed">{t('displayCustom.load_failed')}</Callout>;
  else if (viewer?.role === 'owner') body = <CustomEditor stored={record.data} />;
  else body = <CustomReadOnly stored={record.data} />;
  return (
    <div data-save-section={CUSTOM_BLOCK_ID}>
      <Card testId="display-custom">
        <VStack gap="md">
          <Text as="h2" size="section" weight="semibold">
            {t('displayCustom.title')}
          </Text>
          {body}
        </VStack>
      </Card>
    </div>
  );
}

const TEXT_GROUPS: { group: string; fields: TextField[] }[] = [
  { group: 'welcome', fields: ['welcome_line_1', 'welcome_line_2'] },
  { group: 'thanks', fields: ['thanks_message'] },
  { group: 'review', fields: ['review_caption', 'review_url'] },
];

function CustomReadOnly({ stored }: { stored: CustomerDisplayRecord }) {
  const { t } = useTranslation();
  const draft = draftOf(stored);
  const row = (field: string, value: string) => (
    <HStack key={field} justify="space-between" gap="md">
      <Text tone="muted">{t(`displayCustom.field_${field}`)}</Text>
      <span data-testid={`display-custom-value-${field}`}>
        <Text>{value}</Text>
      </span>
    </HStack>
  );
  return (
    <VStack gap="sm">
      <Callout testId="display-custom-owner-only">{t('displayCustom.owner_only')}</Callout>
      {TEXT_GROUPS.flatMap(({ fields }) => fields).map((field) => row(field, draft[field].trim() || '-'))}
      {SWITCH_FIELDS.map((field) => row(field, t(draft[field] ? 'displayCustom.state_on' : 'displayCustom.state_off')))}
    </VStack>
  );
}

interface Failure {
  target: RefusalTarget;
}

function useSectionWidth() {
  const ref = useRef<HTMLDivElement>(null);
  const [width, setWidth] = useState(0);
  useEffect(() => {
    const element = ref.current;
    if (!element || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(([entry]) => setWidth(entry?.contentRect.width ?? 0));
    observer.observe(element);
    return () => observer.disconnect();
  }, []);
  return { ref, width };
}

function CustomEditor({ stored }: { stored: CustomerDisplayRecord }) {
  const { t } = useTranslation();
  const [held, setHeld] = useSettingsDraft<CustomDraft>(CUSTOM_DRAFT_KEY);
  const saveRecord = useSaveCustomerDisplayRecord();
  const storedDraft = draftOf(stored);
  const draft = held ?? storedDraft;
  const dirty = held !== null && !sameDraft(held, storedDraft);
  const [reviewChecked, setReviewChecked] = useState(false);
  const [failure, setFailure] = useState<Failure | null>(null);
  const [tab, setTab] = useState<PreviewTab>('idle');
  const saving = useRef(false);
  const { ref, width } = useSectionWidth();

  const change = (patch: Partial<CustomDraft>) => setHeld({ ...draft, ...patch });
  const leaveReviewField = () => {
    setReviewChecked(true);
    const normalised = normaliseReviewUrl(draft.review_url);
    if (normalised !== draft.review_url) change({ review_url: normalised });
  };

  const save = async (): Promise<boolean> => {
    if (!dirty) return true;
    if (saveBlocked(draft)) {
      setReviewChecked(true);
      return false;
    }
    if (saving.current) return false;
    saving.current = true;
    setFailure(null);
    try {
      await saveRecord(bodyOf(draft) as CustomerDisplayRecord);
      setHeld(null);
      setReviewChecked(false);
      return true;
    } catch (error) {
      setFailure({ target: refusalTarget(errorMessage(error)) });
      return false;
    } finally {
      saving.current = false;
    }
  };
  const discard = () => {
    setHeld(null);
    setFailure(null);
    setReviewChecked(false);
  };
  useSaveBlock(CUSTOM_BLOCK_ID, 2, { dirty, blocked: dirty && saveBlocked(draft), save, discard, reveal: () => setReviewChecked(true) });

  const problems = reviewChecked || failure?.target === 'incomplete' ? reviewProblems(draft) : { url: null, caption: null };
  const fieldError = (field: TextField): string | null => {
    if (field === 'review_url') {
      if (problems.url === 'url_invalid' || failure?.target === 'url') return t('displayCustom.error_review_url');
      if (problems.url === 'missing_link') return t('displayCustom.missing_link');
    }
    if (field === 'review_caption') {
      if (problems.caption === 'missing_caption') return t('displayCustom.missing_caption');
      if (failure?.target === 'caption') return t('displayCustom.error_caption');
    }
    return null;
  };
  const groupError = (group: string) =>
    failure?.target === 'welcome' && group === 'welcome' ? t('displayCustom.error_welcome') : failure?.target === 'thanks' && group === 'thanks' ? t('displayCustom.error_thanks') : null;

  const language = useShopLanguage();
  const defaults: Partial<Record<TextField, string>> = { welcome_line_1: displayTexts(language)('idle_welcome'), thanks_message: displayTexts(language)('done_thanks') };
  const wide = width >= WIDE_FROM_PX;

  return (
    <div ref={ref} className={wide ? 'tv-display-custom tv-display-custom--wide' : 'tv-display-custom'} data-testid="display-custom-editor" data-layout={wide ? 'beside' : 'below'}>
      <VStack gap="lg">
        {TEXT_GROUPS.map(({ group, fields }) => (
          <VStack key={group} gap="sm">
            <Text weight="semibold">{t(`displayCustom.group_${group}`)}</Text>
            {fields.map((field) => (
              <CustomTextField
                key={field}
                field={field}
                value={draft[field]}
                defaultText={defaults[field]}
                error={fieldError(field)}
                onChange={(text) => change({ [field]: withinLimit(field, text) })}
                onFocus={() => setTab(tabOfField(field))}
                onBlur={group === 'review' ? leaveReviewField : undefined}
              />
            ))}
            {groupError(group) && (
              <span role="alert" data-testid={`display-custom-error-${group}`}>
                <Text size="caption" tone="danger">
                  {groupError(group)}
                </Text>
              </span>
            )}
          </VStack>
        ))}
        <VStack gap="sm">
          <Text weight="semibold">{t('displayCustom.group_offers')}</Text>
          {SWITCH_FIELDS.map((field) => (
            <CustomSwitch key={field} field={field} checked={draft[field]} onChange={(checked) => change({ [field]: checked })} onFocus={() => setTab(tabOfField(field))} />
          ))}
          <Text size="caption" tone="muted">
            {t('displayCustom.always_offered')}
          </Text>
        </VStack>
        {failure?.target === 'other' && (
          <Callout tone="error" testId="display-custom-save-failed">
            {t('displayCustom.save_failed')}
          </Callout>
        )}
        {hasTexts(draft) && (
          <HStack>
            <Button variant="ghost" onClick={() => setHeld(withoutTexts(draft))} testId="display-custom-reset">
              {t('displayCustom.reset')}
            </Button>
          </HStack>
        )}
      </VStack>
      <CustomPreview draft={draft} tab={tab} onTab={setTab} language={language} width={wide ? PREVIEW_WIDTH_PX : Math.max(width, PREVIEW_WIDTH_PX)} />
    </div>
  );
}

function CustomTextField(props: {
  field: TextField;
  value: string;
  defaultText?: string;
  error: string | null;
  onChange(text: string): void;
  onFocus(): void;
  onBlur?: () => void;
}) {
  const { t } = useTranslation();
  const { field, value, defaultText, error } = props;
  const counter = counterOf(field, value);
  const label = (
    <HStack justify="space-between" gap="sm">
      <span>{t(`displayCustom.field_${field}`)}</span>
      {counter && (
        <span data-testid={`display-custom-counter-${field}`}>
          <Text size="caption" tone="muted">
            {t('displayCustom.counter', counter)}
          </Text>
        </span>
      )}
    </HStack>
  );
  return (
    <Field label={label} hint={defaultText ? t('displayCustom.default_hint', { text: defaultText }) : undefined} error={error ?? undefined}>
      <TextInput
        value={value}
        onChange={props.onChange}
        onFocus={props.onFocus}
        onBlur={props.onBlur}
        invalid={error !== null}
        inputMode={field === 'review_url' ? 'url' : undefined}
        autoComplete="off"
        placeholder={field === 'review_url' ? 'https://' : undefined}
        testId={`display-custom-${field}`}
      />
    </Field>
  );
}

function CustomSwitch({ field, checked, onChange, onFocus }: { field: SwitchField; checked: boolean; onChange(checked: boolean): void; onFocus(): void }) {
  const { t } = useTranslation();
  const name = field.replace('offer_', '');
  return (
    <div onFocus={onFocus}>
      <HStack justify="space-between" gap="md">
        <VStack gap="xs">
          <Text>{t(`displayCustom.switch_${name}`)}</Text>
          <Text size="caption" tone="muted">
            {t(`displayCustom.switch_${name}_hint`)}
          </Text>
        </VStack>
        <Switch checked={checked} onChange={onChange} label={t(`displayCustom.switch_${name}`)} testId={`display-custom-${field}`} />
      </HStack>
    </div>
  );
}

const TABS: PreviewTab[] = ['idle', 'thanks', 'ticket'];

function CustomPreview({ draft, tab, onTab, language, width }: { draft: CustomDraft; tab: PreviewTab; onTab(tab: PreviewTab): void; language: string; width: number }) {
  const { t } = useTranslation();
  const { profile } = useEstablishmentProfile();
  const identity = profile ? displayIdentityOf(profile) : { shop: { name: '', logoUrl: null }, money: { currency: 'EUR', locale: null, legalCountryCode: null } };
  const snapshot = previewSnapshot(tab, previewSettingsOf(draft), { ...identity.shop, money: identity.money });
  return (
    <aside className="tv-display-custom__preview" data-testid="display-preview" data-tab={tab}>
      <VStack gap="sm">
        <Segmented
          options={TABS.map((value) => ({ value, label: t(`displayCustom.tab_${value}`), testId: `display-preview-tab-${value}` }))}
          value={tab}
          onChange={onTab}
          label={t('displayCustom.preview_title')}
          size="sm"
          fullWidth
        />
        <DisplayPreview snapshot={snapshot} language={language} width={width} />
        <Text size="caption" tone="muted">
          {t('displayCustom.preview_note')} {t('displayCustom.texts_note')}
        </Text>
      </VStack>
    </aside>
  );
}

/** The shop's language, which the preview is drawn in. */
function useShopLanguage(): string {
  const { profile } = useEstablishmentProfile();
  const language = (profile?.locale ?? 'fr').slice(0, 2).toLowerCase();
  return isDisplayLanguage(language) ? language : 'fr';
}

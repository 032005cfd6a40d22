import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Dialog, Field, Select, Text, VStack } from '../../components';
import { LANGUAGES } from '../../i18n/languages.ts';
import { TextArea } from '../TextArea';
import { DOCUMENT_TEXT_LIMIT, DOCUMENT_TEXT_ROWS, languageLabel, textRefusal, type HeldText, type MessageTemplate } from './template-model.ts';

interface TemplateTextDialogProps {
  title: string;
  item: MessageTemplate;
  held: HeldText;
  onChange: (held: HeldText) => void;
  saving: boolean;
  onClose: () => void;
}

/** One template's text in each language; changes stay held for the page's save. */
export function TemplateTextDialog({ title, item, held, onChange, saving, onClose }: TemplateTextDialogProps) {
  const { t } = useTranslation();
  const [language, setLanguage] = useState(held.defaultLocale);
  const text = held.paragraphs[language] ?? '';
  const label = languageLabel(language);
  const mark = (code: string) =>
    code === held.defaultLocale ? t('customer_messages.default_mark') : (held.paragraphs[code] ?? '').trim() === '' ? t('customer_messages.empty_mark') : null;
  const options = LANGUAGES.map(({ code, label: name }) => {
    const note = mark(code);
    return { value: code as string, label: note ? `${name} · ${note}` : name, testId: `template-language-${code}` };
  });
  const tokens = (item.variables ?? []).map((variable) => variable.token);
  const isDefault = language === held.defaultLocale;
  // Checked as it is typed: a link or an unknown token is said at the field, before any save.
  const refusal = textRefusal(text);
  const builtIn = item.default_paragraphs?.[language];

  return (
    <Dialog
      open
      onClose={onClose}
      title={title}
      width={560}
      testId="template-text-dialog"
      footer={
        <Button onClick={onClose} testId="template-text-done">
          {t('customer_messages.done')}
        </Button>
      }
    >
      <VStack gap="md">
        <Field label={t('customer_messages.language_picker')}>
          <Select options={options} value={language} onChange={setLanguage} testId="template-language" />
        </Field>
        <Field
          label={t('customer_messages.text_label', { language: label })}
          hint={tokens.length > 0 ? t('customer_messages.variables', { list: tokens.join(' ') }) : undefined}
          error={refusal ? t(refusal.key, refusal.values) : undefined}
        >
          <TextArea
            rows={DOCUMENT_TEXT_ROWS}
            maxLength={DOCUMENT_TEXT_LIMIT}
            value={text}
            placeholder={builtIn}
            disabled={saving}
            onChange={(next) => onChange({ ...held, paragraphs: { ...held.paragraphs, [language]: next } })}
            testId="template-text"
          />
        </Field>
        <span data-testid="template-text-count">
          <Text size="caption" tone="muted">{`${text.length} / ${DOCUMENT_TEXT_LIMIT}`}</Text>
        </span>
        <label className="tv-email__check">
          <input
            type="checkbox"
            checked={isDefault}
            disabled={isDefault}
            onChange={(event) => event.target.checked && onChange({ ...held, defaultLocale: language })}
            data-testid="template-default-language"
          />
          <Text>{t('customer_messages.is_default', { language: label })}</Text>
        </label>
      </VStack>
    </Dialog>
  );
}

import { MAX_CUSTOMER_TAG_LENGTH, MAX_CUSTOMER_TAGS } from '@tarvo/caisse-core';
import { X } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Field, HStack, Icon, TextInput } from '../../components';

/** The customer's tags: added one by one, each once, at most twenty. */
export function TagsField({ tags, onChange }: { tags: readonly string[]; onChange(tags: string[]): void }) {
  const { t } = useTranslation();
  const [draft, setDraft] = useState('');
  const full = tags.length >= MAX_CUSTOMER_TAGS;
  const add = () => {
    const tag = draft.trim();
    if (!tag || full) return;
    if (!tags.includes(tag)) onChange([...tags, tag]);
    setDraft('');
  };
  return (
    <Field label={t('customer_form.tags')} hint={full ? t('customer_form.tags_full') : undefined}>
      <HStack gap="xs" wrap>
        {tags.map((tag) => (
          <span key={tag} className="tv-customer-form__tag">
            {tag}
            <button type="button" aria-label={t('customer_form.tag_remove', { tag })} onClick={() => onChange(tags.filter((other) => other !== tag))}>
              <Icon icon={X} size={12} />
            </button>
          </span>
        ))}
      </HStack>
      <HStack gap="xs">
        <TextInput value={draft} onChange={setDraft} onEnter={add} maxLength={MAX_CUSTOMER_TAG_LENGTH} placeholder={t('customer_form.tag_placeholder')} disabled={full} testId="customer-tag-input" />
        <Button size="sm" variant="outline" onClick={add} disabled={full || draft.trim() === ''}>
          {t('customer_form.tag_add')}
        </Button>
      </HStack>
    </Field>
  );
}

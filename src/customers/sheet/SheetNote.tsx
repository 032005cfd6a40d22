import { useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Card, Text, pushToast } from '../../components';
import { useSession } from '../../services/session.service.ts';
import { refreshCustomers, saveCustomerNote, type CustomerRecord } from '../customers.api.ts';

/** The internal note, saved alone; never printed. */
export function SheetNote({ customer, canEdit }: { customer: CustomerRecord; canEdit: boolean }) {
  const { t } = useTranslation();
  const client = useQueryClient();
  const { token } = useSession();
  const stored = customer.note ?? '';
  const [text, setText] = useState(stored);
  const [saving, setSaving] = useState(false);
  const save = async () => {
    setSaving(true);
    try {
      await saveCustomerNote(customer.id, text, customer.version_id);
      await refreshCustomers(client, token);
      pushToast({ message: t('customer_sheet.note_saved'), tone: 'positive' });
    } catch {
      pushToast({ message: t('customer_sheet.note_failed'), tone: 'error' });
    } finally {
      setSaving(false);
    }
  };
  return (
    <Card className="tv-customer-sheet__note">
      <div className="tv-customer-sheet__figure">
        <Text size="md" weight="semibold">
          {t('customer_sheet.note_title')}
        </Text>
        <Text size="caption" tone="muted">
          {t('customer_sheet.note_hint')}
        </Text>
      </div>
      <textarea
        value={text}
        maxLength={5000}
        readOnly={!canEdit}
        aria-label={t('customer_sheet.note_title')}
        onChange={(event) => setText(event.target.value)}
        data-testid="customer-note"
      />
      {canEdit && text.trim() !== stored.trim() && (
        <Button size="sm" variant="secondary" onClick={() => void save()} disabled={saving} testId="customer-note-save">
          {t('customer_sheet.note_save')}
        </Button>
      )}
    </Card>
  );
}

import { useQueryClient } from '@tanstack/react-query';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, HStack, Switch, Text, TextInput, VStack } from '../../components';
import { refusalText } from '../../errors/refusal-text.ts';
import { DrawerSection } from './drawer-parts';
import type { SaleDrawerState } from './drawer-slots.ts';
import { invoiceKeepsOldNote, noteBodyOf, REMOVED_NOTE, saveSaleNote, type NoteBody } from './sale-note.ts';

/** The sale's note: shown, and edited from the live note and its public flag (read first when the drawer has not). */
export function SaleNote({ state, formOpen, requestLive }: { state: SaleDrawerState; formOpen: boolean; requestLive(): void }) {
  const { t } = useTranslation();
  const client = useQueryClient();
  const { sale, entry, saleId } = state;
  const [draft, setDraft] = useState<{ text: string; isPublic: boolean } | null>(null);
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const [editAsked, setEditAsked] = useState(false);
  useEffect(() => {
    if (!editAsked || !sale) return;
    setEditAsked(false);
    setDraft({ text: sale.note ?? '', isPublic: sale.note_is_public });
  }, [editAsked, sale]);
  const edit = () => {
    setEditAsked(true);
    if (!sale) requestLive();
  };
  const note = sale ? sale.note : (entry?.sale_note_preview ?? null);
  const isPublic = sale ? sale.note_is_public : entry?.sale_note_is_public === true;
  const preview = draft ? noteBodyOf(draft.text, draft.isPublic).note : note;

  const save = async (body: NoteBody) => {
    if (busy) return;
    setBusy(true);
    setFailure(null);
    try {
      await saveSaleNote(saleId, body);
      await Promise.all([client.invalidateQueries({ queryKey: ['sale-detail'] }), client.invalidateQueries({ queryKey: ['journal'] })]);
      setDraft(null);
    } catch (error) {
      setFailure(refusalText([], error, t, 'journal.drawer_note_failed'));
    } finally {
      setBusy(false);
    }
  };

  return (
    <DrawerSection title={t('journal.drawer_note')} testId="sale-drawer-note">
      {draft ? (
        <VStack gap="sm">
          <TextInput value={draft.text} onChange={(text) => setDraft({ ...draft, text })} maxLength={2000} aria-label={t('journal.drawer_note')} testId="sale-note-input" />
          <Switch checked={draft.isPublic && draft.text.trim() !== ''} disabled={draft.text.trim() === ''} onChange={(checked) => setDraft({ ...draft, isPublic: checked })} label={t('journal.drawer_note_public')} testId="sale-note-public" />
          {sale?.invoice && invoiceKeepsOldNote(sale.invoice, preview) && <Callout tone="info" testId="sale-note-invoice">{t('journal.drawer_note_invoice_kept', { number: sale.invoice.number })}</Callout>}
          {failure && <Callout tone="error">{failure}</Callout>}
          <HStack gap="sm">
            <Button size="sm" onClick={() => void save(noteBodyOf(draft.text, draft.isPublic))} disabled={busy} testId="sale-note-save">
              {t('journal.drawer_note_save')}
            </Button>
            {note !== null && (
              <Button size="sm" variant="ghost" tone="negative" onClick={() => void save(REMOVED_NOTE)} disabled={busy} testId="sale-note-remove">
                {t('journal.drawer_note_remove')}
              </Button>
            )}
            <Button size="sm" variant="ghost" onClick={() => setDraft(null)} disabled={busy}>
              {t('journal.drawer_note_cancel')}
            </Button>
          </HStack>
        </VStack>
      ) : (
        <VStack gap="xs">
          {note ? <span data-testid="sale-note-text">{note}</span> : <Text tone="muted">{t('journal.drawer_note_none')}</Text>}
          {note && isPublic && <Text size="caption" tone="muted">{t('journal.drawer_note_is_public')}</Text>}
          {!formOpen && (
            <HStack>
              <Button size="sm" variant="link" onClick={edit} disabled={editAsked} testId="sale-note-edit">
                {t(note ? 'journal.drawer_note_edit' : 'journal.drawer_note_add')}
              </Button>
            </HStack>
          )}
        </VStack>
      )}
    </DrawerSection>
  );
}

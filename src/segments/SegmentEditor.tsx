import { useQueryClient } from '@tanstack/react-query';
import { SEGMENT_NAME_MAX, isSegmentTemplateId, segmentTemplateDefinition, type SegmentChannel } from '@tarvo/caisse-core';
import { useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, ConfirmDialog, Field, Spinner, Text, TextInput, pushToast } from '../components';
import { errorMessage } from '../errors/code-table.ts';
import { useNavigation } from '../shell/navigation-state';
import { saveCustomerFile } from '../customers/export-file.ts';
import { definitionOf, draftOf, draftState, EMPTY_DRAFT, markUnavailable, type Draft } from './draft.ts';
import { duplicateName } from './duplicate-name.ts';
import { useLiveCount } from './live-count.ts';
import { ResultsPanel } from './ResultsPanel';
import { RuleTree } from './RuleTree';
import {
  createSegment, deleteSegment, previewSegment, refreshSegments, replaceSegment, segmentContacts, SegmentUnavailableError, useSegment, useSegments, type SavedSegment,
} from './segments.api.ts';
import { TemplateCards } from './TemplateCards';

const nameTaken = (error: unknown) => errorMessage(error).startsWith('CUSTOMER_SEGMENT_NAME_TAKEN');

/** A saved segment opened by id, or a new one from a template or empty. */
export function SegmentEditor({ segmentId, template }: { segmentId: string | null; template: string | null }) {
  const { t } = useTranslation();
  const saved = useSegment(segmentId);
  if (segmentId === null) return <EditorBody saved={null} template={template} />;
  if (saved.isPending) return <Spinner />;
  if (saved.isError) {
    return (
      <div className="tv-page" data-testid="segment-not-found">
        <Callout tone="error">{t('segments.not_found')}</Callout>
      </div>
    );
  }
  return <EditorBody key={`${saved.data.id}:${saved.data.updated_at}`} saved={saved.data} template={null} />;
}

function EditorBody({ saved, template }: { saved: SavedSegment | null; template: string | null }) {
  const { t } = useTranslation();
  const client = useQueryClient();
  const { navigate } = useNavigation();
  const others = useSegments();
  const initial = useMemo<Draft>(
    () => (saved ? draftOf(saved.definition, saved.unavailable) : isSegmentTemplateId(template) ? draftOf(segmentTemplateDefinition(template)) : EMPTY_DRAFT),
    [saved, template],
  );
  const initialName = saved?.name ?? (isSegmentTemplateId(template) ? t(`segments.template.${template}.name`) : '');
  const [draft, setDraft] = useState(initial);
  const [name, setName] = useState(initialName);
  const [includeExisting, setIncludeExisting] = useState(false);
  const [saving, setSaving] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const [exporting, setExporting] = useState<SegmentChannel | null>(null);
  const [exportFailure, setExportFailure] = useState<string | null>(null);
  const [confirmingDelete, setConfirmingDelete] = useState(false);
  const busy = useRef(false);

  const state = draftState(draft);
  const definition = definitionOf(draft);
  const count = useLiveCount(definition, state === 'ready', includeExisting, previewSegment);
  // The service's list of what it cannot count marks those conditions in the tree.
  useEffect(() => {
    if (count.unavailable) setDraft((current) => markUnavailable(current, count.unavailable!));
  }, [count.unavailable]);

  const dirty = name !== initialName || JSON.stringify(definition) !== JSON.stringify(definitionOf(initial));
  const trimmed = name.trim();
  const nameProblem = trimmed === '' ? 'segments.name_required' : trimmed.length > SEGMENT_NAME_MAX ? 'segments.name_too_long' : null;

  const guarded = async (run: () => Promise<void>) => {
    if (busy.current) return;
    busy.current = true;
    setSaving(true);
    setFailure(null);
    try {
      await run();
    } finally {
      busy.current = false;
      setSaving(false);
    }
  };

  const save = () =>
    guarded(async () => {
      try {
        const body = { name: trimmed, definition };
        const result = saved ? await replaceSegment(saved.id, body) : await createSegment(body);
        await refreshSegments(client);
        pushToast({ message: t('segments.saved'), tone: 'positive' });
        if (!saved) navigate({ screen: 'clients', view: 'segment', segmentId: result.id });
      } catch (error) {
        setFailure(t(nameTaken(error) ? 'segments.name_taken' : 'segments.save_failed'));
      }
    });

  const duplicate = () =>
    guarded(async () => {
      const suffix = (n: number) => (n === 1 ? t('segments.copy_suffix') : t('segments.copy_suffix_n', { n }));
      const taken = (others.data?.items ?? []).map((segment) => segment.name);
      const first = duplicateName(trimmed, taken, suffix);
      const attempt = (copyName: string) => createSegment({ name: copyName, definition });
      try {
        // Another till may have taken the name meanwhile: the next free suffix is tried once.
        const copy = await attempt(first).catch((error: unknown) => (nameTaken(error) ? attempt(duplicateName(trimmed, [...taken, first], suffix)) : Promise.reject(error)));
        await refreshSegments(client);
        pushToast({ message: t('segments.duplicated'), tone: 'positive' });
        navigate({ screen: 'clients', view: 'segment', segmentId: copy.id });
      } catch (error) {
        setFailure(t(nameTaken(error) ? 'segments.name_taken' : 'segments.save_failed'));
      }
    });

  const remove = () =>
    guarded(async () => {
      try {
        await deleteSegment(saved!.id);
        await refreshSegments(client);
        navigate({ screen: 'clients', view: 'segments' });
      } catch {
        setConfirmingDelete(false);
        setFailure(t('segments.delete_failed'));
      }
    });

  const exportList = async (channel: SegmentChannel) => {
    setExporting(channel);
    setExportFailure(null);
    try {
      // A saved segment unchanged is exported by its id; a draft by its rule.
      const source = saved && !dirty ? { segmentId: saved.id } : { definition };
      const fileName = await saveCustomerFile(() => segmentContacts(channel, includeExisting, source), false);
      pushToast({ message: t('segments.export_done', { name: fileName }), tone: 'positive' });
    } catch (error) {
      setExportFailure(t(error instanceof SegmentUnavailableError ? 'segments.panel_unavailable' : 'segments.export_failed'));
    } finally {
      setExporting(null);
    }
  };

  const discard = () => {
    setDraft(initial);
    setName(initialName);
    setFailure(null);
  };

  return (
    <div className="tv-page tv-segments--editor" data-testid="segment-editor">
      <div className="tv-filter-bar tv-segments__head">
        <Button size="sm" variant="ghost" onClick={() => navigate({ screen: 'clients', view: 'segments' })} testId="segment-back">
          {t('segments.back_list')}
        </Button>
        <Field label={t('segments.name_label')} width="md" error={dirty && nameProblem ? t(nameProblem) : undefined}>
          <TextInput size="sm" value={name} onChange={setName} placeholder={t('segments.name_placeholder')} invalid={dirty && nameProblem !== null} testId="segment-name" />
        </Field>
        <div className="tv-segments__head-actions">
          {saved && (
            <>
              <Button size="sm" variant="ghost" onClick={() => navigate({ screen: 'clients', view: 'liste', segmentId: saved.id })} testId="segment-open-list">
                {t('segments.open_list')}
              </Button>
              <Button size="sm" variant="ghost" disabled={saving} onClick={() => void duplicate()} testId="segment-duplicate">
                {t('segments.duplicate')}
              </Button>
              <Button size="sm" variant="ghost" tone="negative" disabled={saving} onClick={() => setConfirmingDelete(true)} testId="segment-delete">
                {t('segments.delete')}
              </Button>
            </>
          )}
          {dirty && (
            <Button size="sm" variant="secondary" disabled={saving} onClick={discard} testId="segment-discard">
              {t('segments.discard')}
            </Button>
          )}
          <Button size="sm" disabled={saving || nameProblem !== null || state === 'empty' || state === 'incomplete' || (saved !== null && !dirty)} onClick={() => void save()} testId="segment-save">
            {t('segments.save')}
          </Button>
        </div>
      </div>
      {failure && <Callout tone="error" testId="segment-failure">{failure}</Callout>}
      <div className="tv-segments__columns">
        <section className="tv-segments__rule" aria-label={t('segments.rule_title')}>
          {state === 'empty' && (
            <>
              <TemplateCards onPick={(id) => { setDraft(draftOf(segmentTemplateDefinition(id))); if (!name.trim()) setName(t(`segments.template.${id}.name`)); }} />
              <Text as="h2" weight="semibold">{t('segments.or_add_condition')}</Text>
            </>
          )}
          <RuleTree draft={draft} onChange={setDraft} />
        </section>
        <ResultsPanel
          state={state}
          count={count}
          includeExisting={includeExisting}
          onIncludeExisting={setIncludeExisting}
          exporting={exporting}
          exportFailure={exportFailure}
          onExport={(channel) => void exportList(channel)}
        />
      </div>
      {confirmingDelete && saved && (
        <ConfirmDialog
          onClose={() => setConfirmingDelete(false)}
          title={t('segments.delete_title')}
          testId="segment-delete-dialog"
          cancelLabel={t('segments.cancel')}
          confirmLabel={t('segments.delete')}
          onConfirm={() => void remove()}
          tone="negative"
          busy={saving}
          confirmTestId="segment-delete-confirm"
        >
          <Text>{t('segments.delete_body', { name: saved.name })}</Text>
        </ConfirmDialog>
      )}
    </div>
  );
}

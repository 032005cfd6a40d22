import { useQueryClient } from '@tanstack/react-query';
import type { ProductRecord } from '@tarvo/caisse-core';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { activeCurrency, displayLocaleOfShop } from '../../money';
import { useCatalogue } from '../products.api.ts';
import { draftOf, isDraftChanged, withCountedStock, type EditorDraft, type EditorInputs } from './draft.ts';
import type { PreparedPhoto } from './photo.ts';
import { attachDocument, photoFromBarcode, productWriter, removePhoto, uploadPhoto, type StagedDocument } from './product-writer.ts';
import { readSaveRefusal } from './refusals.ts';
import { planPackSave } from './pack-draft.ts';
import { planSave } from './save-body.ts';
import { newSaveSession, runSave, type Persister } from './save-run.ts';

/** The photo waiting for the article to exist (or to be removed from it). */
export type StagedPhoto =
  | { kind: 'set'; photo: PreparedPhoto; signature: string }
  /** The barcode database's photo of this code. */
  | { kind: 'barcode'; barcode: string; signature: string }
  | { kind: 'remove'; signature: string }
  | null;

export interface EditorMessage {
  key: string;
  params?: Record<string, string | number>;
  /** Several texts joined, for follow-up steps that failed. */
  extraKeys?: string[];
  /** Found by the editor's own check before sending: it lasts only while the draft still has the fault. */
  checked?: boolean;
}

export const fileSignature = (file: File) => `${file.name}:${file.size}:${file.lastModified}`;

/** The editor's state and its save; shared by the page and the drawer. */
export function useProductEditor(product: ProductRecord | null, inputs: EditorInputs, onSaved: (id: string) => void) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const catalogue = useCatalogue();
  const start = useMemo(() => draftOf(product, inputs), [product, inputs]);
  const [draft, setDraft] = useState<EditorDraft>(start);
  const [photo, setPhoto] = useState<StagedPhoto>(null);
  const [documents, setDocuments] = useState<StagedDocument[]>([]);
  const [message, setMessage] = useState<EditorMessage | null>(null);
  const [marks, setMarks] = useState<string[]>([]);
  const [saving, setSaving] = useState(false);
  const session = useRef(newSaveSession());
  const running = useRef(false);

  // Once saved, leaving is free: the closing navigation must not ask about what was just stored.
  const settled = useRef(false);
  const changed = isDraftChanged(start, draft) || photo !== null || documents.length > 0;
  const isDirty = () => !settled.current && changed;
  // A stock movement recorded while the article is open reaches the rows it counts.
  useEffect(() => setDraft((current) => withCountedStock(current, product)), [product]);
  const update = useCallback((change: Partial<EditorDraft> | ((draft: EditorDraft) => EditorDraft)) => {
    setDraft((current) => (typeof change === 'function' ? change(current) : { ...current, ...change }));
  }, []);

  const persisters = (): Persister[] => {
    const steps: Persister[] = [];
    if (photo) {
      steps.push({
        signature: photo.signature,
        failureKey: 'product.error_image_not_saved',
        run: async (id) => {
          if (photo.kind === 'set') await uploadPhoto(id, photo.photo);
          else if (photo.kind === 'barcode') await photoFromBarcode(id, photo.barcode);
          else await removePhoto(id);
        },
      });
    }
    if (draft.type !== 'pack') {
      documents.forEach((document, index) => {
        steps.push({
          signature: `document:${index}:${'file' in document ? fileSignature(document.file) : document.url}`,
          failureKey: 'product_documents.error_not_attached',
          run: (id) => attachDocument(id, document).then(() => undefined),
        });
      });
    }
    return steps;
  };

  const planOf = (candidate: EditorDraft) => {
    const context = { saved: product, currency: activeCurrency(), stockBySupply: inputs.stockBySupply };
    return candidate.type === 'pack'
      ? planPackSave(candidate, candidate.pack, { ...context, locale: displayLocaleOfShop(), articleOf: (id) => catalogue.data?.find((article) => article.id === id) })
      : planSave(candidate, context);
  };

  /** Saves the article; a second press while one runs is ignored. Resolves whether it ended saved. */
  const save = async (): Promise<boolean> => {
    if (running.current) return false;
    const planned = planOf(draft);
    if (!planned.ok) {
      setMessage({ key: planned.fault.key, params: planned.fault.params, checked: true });
      setMarks([planned.fault.field]);
      return false;
    }
    running.current = true;
    setSaving(true);
    try {
      const outcome = await runSave(planned.value, {
        type: draft.type,
        savedId: product?.id ?? null,
        session: session.current,
        writer: productWriter(queryClient),
        persisters: persisters(),
      });
      if (outcome.kind === 'refused') {
        const refusal = readSaveRefusal(outcome.error, draft);
        setMessage({ key: refusal.key, params: refusal.params });
        setMarks(refusal.marks);
        return false;
      }
      if (outcome.kind === 'partly_saved') {
        setMessage({ key: outcome.failureKeys[0]!, extraKeys: outcome.failureKeys.slice(1) });
        setMarks(outcome.failureKeys.includes('product.error_image_not_saved') ? ['photo'] : ['documents']);
        return false;
      }
      setMessage(null);
      setMarks([]);
      settled.current = true;
      onSaved(outcome.id);
      return true;
    } finally {
      running.current = false;
      setSaving(false);
    }
  };

  // The cashier mended what the check refused (a classification chosen, a price typed): its word goes.
  const mended = (() => {
    if (!message?.checked) return false;
    const planned = planOf(draft);
    return planned.ok || !marks.includes(planned.fault.field);
  })();
  const shown = mended ? null : message;
  const messageText = shown ? [shown.key, ...(shown.extraKeys ?? [])].map((key) => t(key, shown.params ?? {})).join(' ') : null;
  const isMarked = (field: string) => !mended && marks.includes(field);

  return { stockBySupply: inputs.stockBySupply ?? false, catalogue: catalogue.data ?? [], draft, update, photo, setPhoto, documents, setDocuments, save, saving, isDirty, messageText, isMarked, marks: mended ? [] : marks };
}

export type ProductEditorState = ReturnType<typeof useProductEditor>;

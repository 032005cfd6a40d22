import { useQuery, useQueryClient } from '@tanstack/react-query';
import { documentFileRefusal, isAttachableUrl, PRODUCT_DOCUMENT_LIMIT, type ProductDocumentKind } from '@tarvo/caisse-core';
import { Trash2 } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Field, Select, Text, TextInput } from '../../components';
import { Section, type SectionProps } from './editor-parts.tsx';
import { browserCanvas, preparePhoto } from './photo.ts';
import { keyFor } from '../../errors/code-table.ts';
import { queryKey } from '../../services/query-keys.ts';
import { useSession } from '../../services/session.service.ts';
import { detachDocument, fetchDocumentUrl, fetchProductDocuments, mediaUrl, refreshArticle, removePhoto, uploadPhoto } from './product-writer.ts';
import { productDocumentErrors } from './refusals.ts';
import { fileSignature } from './use-product-editor.ts';

export function PhotoSection({ editor, product }: SectionProps) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [refusal, setRefusal] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [preview, setPreview] = useState<string | null>(null);
  useEffect(() => () => void (preview && URL.revokeObjectURL(preview)), [preview]);
  const staged = editor.photo;
  const shown = staged?.kind === 'remove' ? null : (preview ?? (product?.image_url ? mediaUrl(product.image_url) : null));
  const refreshed = () => product && refreshArticle(queryClient, product.id);

  const choose = async (file: File) => {
    setRefusal(null);
    setBusy(true);
    try {
      const prepared = await preparePhoto(file, browserCanvas);
      if (!prepared.ok) {
        setRefusal(t(prepared.refusal));
        return;
      }
      if (product) {
        await uploadPhoto(product.id, prepared.photo);
        refreshed();
      } else {
        editor.setPhoto({ kind: 'set', photo: prepared.photo, signature: fileSignature(file) });
      }
      setPreview(URL.createObjectURL(prepared.photo.file));
    } catch {
      setRefusal(t('product.error_image_not_saved'));
    } finally {
      setBusy(false);
    }
  };
  const remove = async () => {
    setPreview(null);
    if (!product) return editor.setPhoto(null);
    try {
      await removePhoto(product.id);
      refreshed();
    } catch {
      setRefusal(t('product.error_message'));
    }
  };
  return (
    <Section title={t('product.section_photo')}>
      <div className="tv-product-editor__photo">
        {shown ? <img src={shown} alt={t('product.photo_alt')} /> : <Text tone="muted">{t(staged?.kind === 'barcode' ? 'product.photo_from_barcode' : 'product.photo_none')}</Text>}
      </div>
      <label className="tv-product-editor__file">
        <input type="file" accept="image/jpeg,image/png,image/webp" disabled={busy} onChange={(event) => event.target.files?.[0] && void choose(event.target.files[0])} data-testid="product-photo-input" />
        {t('image_input.choose')}
      </label>
      {shown && (
        <Button variant="ghost" size="sm" onClick={() => void remove()}>
          {t('image_input.remove')}
        </Button>
      )}
      {(refusal || (editor.isMarked('photo') && editor.messageText)) && <Text tone="danger">{refusal ?? editor.messageText}</Text>}
    </Section>
  );
}

export function DocumentsSection({ editor, product }: SectionProps) {
  const { t } = useTranslation();
  const [refusal, setRefusal] = useState<string | null>(null);
  const [url, setUrl] = useState('');
  const [kind, setKind] = useState<ProductDocumentKind>('notice');
  const kinds = (['notice', 'declaration_ce', 'other'] as const).map((value) => ({ value, label: t(`product_documents.kinds.${value}`) }));
  const { token } = useSession();
  const queryClient = useQueryClient();
  const savedKey = queryKey('productDocuments', token, product?.id ?? null);
  const saved = useQuery({ queryKey: savedKey, enabled: token !== null && product !== null, queryFn: () => fetchProductDocuments(product!.id) });
  const room = PRODUCT_DOCUMENT_LIMIT - editor.documents.length - (saved.data?.length ?? 0);
  const open = (id: string) =>
    fetchDocumentUrl(id).then(
      ({ url }) => window.open(mediaUrl(url), '_blank', 'noopener'),
      (error: unknown) => setRefusal(t(keyFor(productDocumentErrors, error))),
    );
  const detach = (id: string) =>
    detachDocument(id).then(
      () => void queryClient.invalidateQueries({ queryKey: savedKey }),
      (error: unknown) => setRefusal(t(keyFor(productDocumentErrors, error))),
    );
  const stage = (document: (typeof editor.documents)[number]) => {
    if (room <= 0) return setRefusal(t('product_documents.error_limit'));
    setRefusal(null);
    editor.setDocuments([...editor.documents, document]);
  };
  const chooseFile = (file: File) => {
    const refused = documentFileRefusal(file);
    if (refused) return setRefusal(t({ FILE_EMPTY: 'product_documents.reject_empty', FILE_TOO_LARGE: 'product_documents.reject_size', FILE_NOT_PDF: 'product_documents.reject_type' }[refused]));
    stage({ kind, file });
  };
  return (
    <Section title={t('product_documents.title')}>
      {product && <Text tone="muted">{t('product_documents.attached_after_save')}</Text>}
      <Field label={t('product_documents.kind_label')} width="sm">
        <Select options={kinds} value={kind} onChange={setKind} />
      </Field>
      <label className="tv-product-editor__file">
        <input type="file" accept="application/pdf" onChange={(event) => event.target.files?.[0] && chooseFile(event.target.files[0])} />
        {t('product_documents.add_file')}
      </label>
      <Field label={t('product_documents.link_label')}>
        <TextInput value={url} onChange={setUrl} placeholder="https://" onEnter={() => (isAttachableUrl(url.trim()) ? (stage({ kind, url: url.trim(), label: '' }), setUrl('')) : setRefusal(t('product_documents.error_url')))} />
      </Field>
      {saved.data?.map((document) => (
        <div key={document.id} className="tv-product-editor__staged" data-testid="product-document">
          <Button variant="ghost" size="sm" onClick={() => void open(document.id)}>
            {document.source === 'file' ? document.file_name : (document.label ?? document.url)}
          </Button>
          <Text tone="muted">{t(`product_documents.kinds.${document.kind}`)}</Text>
          <Button variant="ghost" size="sm" label={t('product_documents.remove')} onClick={() => void detach(document.id)}>
            <Trash2 size={16} />
          </Button>
        </div>
      ))}
      {editor.documents.map((document, index) => (
        <div key={index} className="tv-product-editor__staged">
          <Text>{'file' in document ? document.file.name : document.url}</Text>
          <Button variant="ghost" size="sm" label={t('product_documents.remove')} onClick={() => editor.setDocuments(editor.documents.filter((_, other) => other !== index))}>
            <Trash2 size={16} />
          </Button>
        </div>
      ))}
      {(refusal || (editor.isMarked('documents') && editor.messageText)) && <Text tone="danger">{refusal ?? editor.messageText}</Text>}
    </Section>
  );
}

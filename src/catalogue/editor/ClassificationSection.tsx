import { useQuery } from '@tanstack/react-query';
import { leafNameOf, type ProductSuggestion } from '@tarvo/caisse-core';
import { useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Field, Select, Text } from '../../components';
import { queryKey } from '../../services/query-keys.ts';
import { useSession } from '../../services/session.service.ts';
import { errorOf, Section } from './editor-parts.tsx';
import { fetchClassificationTree, fetchProposal } from './product-writer.ts';
import type { ProductEditorState } from './use-product-editor.ts';

/** Until the classification picker lands, a plain list of the tree's bricks. */
export function ClassificationSection({ editor }: { editor: ProductEditorState }) {
  const { t, i18n } = useTranslation();
  const { token } = useSession();
  const { draft, update, messageText } = editor;
  const tree = useQuery({ queryKey: queryKey('categories', token, 'gpc', i18n.language), enabled: token !== null, staleTime: Infinity, queryFn: () => fetchClassificationTree(i18n.language) });
  const leaves = useMemo(() => (tree.data ?? []).filter((node) => node.is_leaf).sort((a, b) => a.path.localeCompare(b.path)), [tree.data]);
  const [proposal, setProposal] = useState<ProductSuggestion | null>(null);
  const dismissed = useRef(new Set<string>());
  const name = draft.name.trim();
  const wants = draft.type === 'consumable' && name.length >= 3 && (draft.gpcCategoryId === null || draft.facts.brand.trim() === '');

  const askProposal = () => {
    if (!wants || dismissed.current.has(name)) return;
    const fields = [...(draft.facts.brand.trim() === '' ? ['brand' as const] : []), ...(draft.gpcCategoryId === null ? ['classification' as const] : [])];
    fetchProposal({ name, fields }, i18n.language).then(setProposal, () => setProposal({ classification: { status: 'unavailable', candidates: [], family: null } }));
  };
  useEffect(() => {
    const timer = setTimeout(askProposal, 600);
    return () => clearTimeout(timer);
    // A new proposal is asked when the name settles.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [name, draft.type]);

  const candidates = proposal?.classification?.candidates ?? [];
  const brand = proposal?.brand?.brand;
  const dismiss = () => {
    dismissed.current.add(name);
    setProposal(null);
  };
  const notice = proposal?.classification
    ? ({ unavailable: 'product.proposal_unavailable', unclear_name: 'product.proposal_unclear', nothing: 'product.proposal_nothing', found: null } as const)[proposal.classification.status]
    : null;
  const brandOffered = Boolean(brand) && draft.facts.brand.trim() === '';
  const classificationOffered = draft.gpcCategoryId === null && (candidates.length > 0 || Boolean(proposal?.classification?.family) || notice !== null);
  return (
    <Section title={t('product.section_classification')}>
      <Field label={t('product.classification_label')} error={errorOf(editor, 'classification', messageText)} hint={t('product.classification_hint')}>
        <Select
          options={leaves.map((node) => ({ value: String(node.id), label: node.path }))}
          value={draft.gpcCategoryId === null ? null : String(draft.gpcCategoryId)}
          onChange={(id) => update({ gpcCategoryId: Number(id), categoryCode: leaves.find((node) => node.id === Number(id))?.category_code ?? '' })}
          placeholder={t('product.classification_placeholder')}
          emptyText={tree.isError ? t('product.proposal_unavailable') : t('product.classification_empty')}
          testId="product-classification"
        />
      </Field>
      {wants && proposal && !dismissed.current.has(name) && (brandOffered || classificationOffered) && (
        <Callout tone="info" testId="product-proposal" action={<Button variant="ghost" size="sm" onClick={dismiss}>{t('product.proposal_dismiss')}</Button>}>
          {brandOffered && (
            <Button variant="ghost" size="sm" onClick={() => update({ facts: { ...draft.facts, brand: brand! } })}>{t('product.proposal_brand', { brand })}</Button>
          )}
          {classificationOffered &&
            candidates.map((candidate) => (
              <Button key={candidate.gpc_category_id} variant="ghost" size="sm" onClick={() => update({ gpcCategoryId: candidate.gpc_category_id, categoryCode: candidate.category_code ?? '' })}>
                {t('product.proposal_classification', { name: leafNameOf(candidate) })}
              </Button>
            ))}
          {classificationOffered && candidates.length === 0 && proposal.classification?.family && <Text tone="muted">{t('product.proposal_family', { path: proposal.classification.family.path })}</Text>}
          {classificationOffered && candidates.length === 0 && notice && <Text tone="muted">{t(notice)}</Text>}
        </Callout>
      )}
    </Section>
  );
}

import { trailOf, leafNameOf, type ClassificationNode, type ProductSuggestion } from '@tarvo/caisse-core';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Callout, Field, Text } from '../../components';
import { ClassificationPicker } from '../taxonomy/ClassificationPicker';
import { useClassificationTree, useFrequentBricks } from '../taxonomy/taxonomy.api.ts';
import { errorOf, Section } from './editor-parts.tsx';
import { fetchProposal } from './product-writer.ts';
import type { ProductEditorState } from './use-product-editor.ts';

/** The article's classification, chosen in the picker or from a proposal for its name. */
export function ClassificationSection({ editor }: { editor: ProductEditorState }) {
  const { t, i18n } = useTranslation();
  const { draft, update, messageText } = editor;
  const tree = useClassificationTree();
  const frequentIds = useFrequentBricks();
  const [picking, setPicking] = useState(false);
  const chosen = tree.data?.find((node) => node.id === draft.gpcCategoryId) ?? null;
  const choose = (node: ClassificationNode) => {
    update({ gpcCategoryId: node.id, categoryCode: node.category_code ?? '' });
    setPicking(false);
  };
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
        <Button
          variant="secondary"
          onClick={() => setPicking(true)}
          disabled={!tree.data}
          testId="product-classification"
        >
          {chosen ? trailOf(chosen.path) : tree.isError ? t('product.proposal_unavailable') : t('product.classification_placeholder')}
        </Button>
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
      {picking && tree.data && (
        <ClassificationPicker nodes={tree.data} selectedId={draft.gpcCategoryId} frequentIds={frequentIds} onChoose={choose} onClose={() => setPicking(false)} />
      )}
    </Section>
  );
}

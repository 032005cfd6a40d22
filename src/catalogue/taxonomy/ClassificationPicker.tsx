import { ancestorsOf, highlightTerms, leafNameOf, trailOf, type ClassificationNode } from '@tarvo/caisse-core';
import { ChevronLeft, ChevronRight } from 'lucide-react';
import { useEffect, useId, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { Badge, Button, Callout, Dialog, Icon, Text, TextInput, VStack } from '../../components';
import { choiceFor, movedIndex, pickerView, rowsOf, type PickerRow } from './picker-model.ts';
import './taxonomy.css';

export interface ClassificationPickerProps {
  nodes: readonly ClassificationNode[];
  selectedId: number | null;
  frequentIds: readonly number[];
  /** Opens on this branch instead of the frequent bricks. */
  browseFrom?: ClassificationNode | null;
  /** Leaves only (the default), or branches too. */
  selectable?: 'leaves' | 'any';
  onChoose(node: ClassificationNode): void;
  onClose(): void;
}

function Highlighted({ name, terms }: { name: string; terms: readonly string[] }) {
  return (
    <>
      {highlightTerms(name, terms).map((segment, index) => (segment.hit ? <mark key={index}>{segment.text}</mark> : <span key={index}>{segment.text}</span>))}
    </>
  );
}

/** Finds or browses to a classification of the tree and hands it back. */
export function ClassificationPicker({ nodes, selectedId, frequentIds, browseFrom = null, selectable = 'leaves', onChoose, onClose }: ClassificationPickerProps) {
  const { t } = useTranslation();
  const [query, setQuery] = useState('');
  const [branch, setBranch] = useState<ClassificationNode | null>(browseFrom);
  const [active, setActive] = useState(0);
  const listId = useId();
  const list = useRef<HTMLUListElement>(null);
  const view = useMemo(() => pickerView(nodes, { query, branch, frequentIds }), [nodes, query, branch, frequentIds]);
  const rows = rowsOf(view);
  const terms = view.mode === 'search' ? view.terms : [];

  useEffect(() => setActive(0), [query, branch]);
  useEffect(() => {
    list.current?.querySelector(`[data-row="${active}"]`)?.scrollIntoView?.({ block: 'nearest' });
  }, [active]);

  const choose = (row: PickerRow) => {
    const choice = choiceFor(row.node);
    if (choice.kind === 'choose') onChoose(choice.node);
    else {
      setQuery('');
      setBranch(choice.node);
    }
  };
  const parentOf = (node: ClassificationNode) => ancestorsOf(nodes, node).at(-1) ?? null;

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      setActive((index) => movedIndex(index, rows.length, event.key as 'ArrowDown' | 'ArrowUp'));
    } else if (event.key === 'Enter' && rows[active]) {
      event.preventDefault();
      choose(rows[active]);
    }
  };

  let index = -1;
  return (
    <Dialog open width={640} title={t('taxonomy.title')} onClose={onClose} showClose testId="classification-picker">
      <VStack gap="sm">
        <TextInput
          value={query}
          onChange={setQuery}
          onKeyDown={onKeyDown}
          placeholder={t('taxonomy.search_placeholder')}
          aria-label={t('taxonomy.search_label')}
          aria-controls={listId}
          aria-activedescendant={rows[active] ? `${listId}-${active}` : undefined}
          autoFocus
          testId="classification-search"
        />
        {view.mode === 'browse' && view.branch && (
          <div className="tv-taxonomy__trail">
            <Button variant="ghost" size="sm" onClick={() => setBranch(parentOf(view.branch!))} testId="classification-back">
              <Icon icon={ChevronLeft} />
              {t('taxonomy.back')}
            </Button>
            <Text weight="semibold" truncate>
              <span data-testid="classification-trail">{trailOf(view.branch.path)}</span>
            </Text>
            {selectable === 'any' && (
              <Button variant="soft" size="sm" onClick={() => onChoose(view.branch!)} testId="classification-choose-branch">
                {t('taxonomy.choose_branch', { name: leafNameOf(view.branch) })}
              </Button>
            )}
          </div>
        )}
        {view.mode === 'search' && view.fuzzy && rows.length > 0 && <Callout tone="info">{t('taxonomy.fuzzy_note')}</Callout>}
        {rows.length === 0 && (
          <Text tone="muted">{view.mode === 'search' ? t('taxonomy.no_result', { query: query.trim() }) : t('taxonomy.empty_branch')}</Text>
        )}
        <ul className="tv-taxonomy__list" id={listId} role="listbox" ref={list} aria-label={t('taxonomy.title')}>
          {view.sections.map((section) => (
            <li key={section.titleKey || 'children'} role="presentation">
              {section.titleKey && (
                <Text size="caption" tone="muted" weight="semibold" className="tv-taxonomy__section">
                  {t(section.titleKey)}
                </Text>
              )}
              <ul role="group" className="tv-taxonomy__rows">
                {section.rows.map((row) => {
                  index += 1;
                  const rowIndex = index;
                  return (
                    <li
                      key={row.node.id}
                      id={`${listId}-${rowIndex}`}
                      role="option"
                      aria-selected={rowIndex === active}
                      data-row={rowIndex}
                      data-testid={`classification-row-${row.node.id}`}
                      className="tv-taxonomy__row"
                      onMouseEnter={() => setActive(rowIndex)}
                      onClick={() => choose(row)}
                    >
                      <span className="tv-taxonomy__name">
                        <Text weight={row.node.is_leaf ? 'medium' : 'semibold'}>
                          <Highlighted name={leafNameOf(row.node)} terms={terms} />
                        </Text>
                        {/* Inside an open branch the header already gives the trail. */}
                        {row.node.depth > 1 && !(view.mode === 'browse' && view.branch) && (
                          <Text size="caption" tone="muted" truncate>
                            {trailOf(row.node.path.slice(0, row.node.path.lastIndexOf(' > ')))}
                          </Text>
                        )}
                        {row.aliasHint && row.aliasHint.length > 0 && (
                          <Text size="caption" tone="info">{t('taxonomy.alias_hint', { terms: row.aliasHint.join(', ') })}</Text>
                        )}
                      </span>
                      {row.node.id === selectedId && <Badge tone="brand">{t('taxonomy.current')}</Badge>}
                      {!row.node.is_leaf && <Icon icon={ChevronRight} label={t('taxonomy.open_branch')} />}
                    </li>
                  );
                })}
              </ul>
            </li>
          ))}
        </ul>
      </VStack>
    </Dialog>
  );
}

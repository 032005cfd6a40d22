import {
  DndContext, PointerSensor, closestCorners, useSensor, useSensors, type CollisionDetection, type DragEndEvent,
} from '@dnd-kit/core';
import { SortableContext, useSortable, verticalListSortingStrategy } from '@dnd-kit/sortable';
import { GripVertical } from 'lucide-react';
import type { SegmentField, SegmentMatch } from '@tarvo/caisse-core';
import type { KeyboardEvent, ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Button, Icon, Segmented, Text } from '../components';
import { ConditionRow } from './ConditionRow';
import { moveBy, moveItem, newCondition, siblingKeys, newGroup, removeItem, updateItem, type Draft, type DraftCondition, type DraftGroup, type DraftItem } from './draft.ts';
import { FieldPicker } from './FieldPicker';

const KEY_STEPS: Record<string, -1 | 1> = { ArrowUp: -1, ArrowDown: 1 };

/** An item dragged by its handle; from the keyboard, the handle's up and down arrows move it one place. */
function Sortable({ id, onStep, children }: { id: string; onStep(step: -1 | 1): void; children(handle: ReactNode): ReactNode }) {
  const { t } = useTranslation();
  const { attributes, listeners, setNodeRef, setActivatorNodeRef, transform, transition, isDragging } = useSortable({ id });
  const stepByKey = (event: KeyboardEvent) => {
    const step = KEY_STEPS[event.key];
    if (!step) return;
    event.preventDefault();
    onStep(step);
  };
  const handle = (
    <button
      type="button"
      ref={setActivatorNodeRef}
      className="tv-segments__handle"
      aria-label={t('segments.drag')}
      data-testid="segment-drag"
      {...attributes}
      {...listeners}
      onKeyDown={stepByKey}
    >
      <Icon icon={GripVertical} size={16} />
    </button>
  );
  return (
    <div ref={setNodeRef} className={isDragging ? 'tv-segments__sortable tv-segments__sortable--dragging' : 'tv-segments__sortable'} style={{ transform: transform ? `translate3d(${transform.x}px, ${transform.y}px, 0)` : undefined, transition }}>
      {children(handle)}
    </div>
  );
}

function MatchWord({ value, onChange, testId }: { value: SegmentMatch; onChange(match: SegmentMatch): void; testId: string }) {
  const { t } = useTranslation();
  return (
    <Segmented
      size="sm"
      label={t('segments.match_label')}
      value={value}
      onChange={onChange}
      options={[
        { value: 'all', label: t('segments.match_all'), testId: `${testId}-all` },
        { value: 'any', label: t('segments.match_any'), testId: `${testId}-any` },
      ]}
    />
  );
}

interface TreeProps {
  draft: Draft;
  onChange(draft: Draft): void;
}

/** The rule as a tree: the match word, the conditions and groups, reordered by dragging or keyboard. */
export function RuleTree({ draft, onChange }: TreeProps) {
  const { t } = useTranslation();
  const sensors = useSensors(useSensor(PointerSensor, { activationConstraint: { distance: 4 } }));
  // An item lands only among its siblings: a tall group moved up must not land on its own conditions.
  const amongSiblings: CollisionDetection = (args) => {
    const siblings = new Set(siblingKeys(draft, String(args.active.id)));
    return closestCorners({ ...args, droppableContainers: args.droppableContainers.filter((container) => siblings.has(String(container.id))) });
  };
  const moved = ({ active, over }: DragEndEvent) => {
    if (over && active.id !== over.id) onChange(moveItem(draft, String(active.id), String(over.id)));
  };
  const add = (item: DraftItem) => onChange({ ...draft, items: [...draft.items, item] });
  const change = (key: string, next: (item: DraftItem) => DraftItem) => onChange(updateItem(draft, key, next));
  const remove = (key: string) => onChange(removeItem(draft, key));
  const full = draft.items.length >= 20;

  const condition = (item: DraftCondition) => (
    <Sortable key={item.key} id={item.key} onStep={(step) => onChange(moveBy(draft, item.key, step))}>
      {(handle) => (
        <ConditionRow
          item={item}
          handle={handle}
          onChange={(value) => change(item.key, (current) => ({ ...(current as DraftCondition), condition: value }))}
          onRemove={() => remove(item.key)}
        />
      )}
    </Sortable>
  );
  const group = (item: DraftGroup) => (
    <Sortable key={item.key} id={item.key} onStep={(step) => onChange(moveBy(draft, item.key, step))}>
      {(handle) => (
        <div className="tv-segments__group" data-testid="segment-group">
          <div className="tv-segments__group-head">
            {handle}
            <Text weight="semibold">{t('segments.group')}</Text>
            <MatchWord value={item.match} onChange={(match) => change(item.key, (current) => ({ ...(current as DraftGroup), match }))} testId="segment-group-match" />
            <Button size="sm" variant="ghost" onClick={() => remove(item.key)} testId="segment-group-remove">
              {t('segments.remove')}
            </Button>
          </div>
          <SortableContext items={item.items.map((inner) => inner.key)} strategy={verticalListSortingStrategy}>
            {item.items.map(condition)}
          </SortableContext>
          {item.items.length < 20 && (
            <FieldPicker
              label={t('segments.add_to_group')}
              testId="segment-group-add"
              onPick={(field: SegmentField) => change(item.key, (current) => ({ ...(current as DraftGroup), items: [...(current as DraftGroup).items, newCondition(field)] }))}
            />
          )}
        </div>
      )}
    </Sortable>
  );

  return (
    <div className="tv-segments__tree" data-testid="segment-tree">
      {draft.items.length > 1 && (
        <div className="tv-segments__match">
          <Text>{t('segments.match_intro')}</Text>
          <MatchWord value={draft.match} onChange={(match) => onChange({ ...draft, match })} testId="segment-match" />
        </div>
      )}
      <DndContext sensors={sensors} collisionDetection={amongSiblings} onDragEnd={moved} accessibility={{ screenReaderInstructions: { draggable: t('segments.drag') } }}>
        <SortableContext items={draft.items.map((item) => item.key)} strategy={verticalListSortingStrategy}>
          {draft.items.map((item) => (item.kind === 'group' ? group(item) : condition(item)))}
        </SortableContext>
      </DndContext>
      {!full && (
        <div className="tv-segments__add">
          <FieldPicker label={t('segments.add_condition')} testId="segment-add" onPick={(field) => add(newCondition(field))} />
          {draft.items.length > 0 && <FieldPicker label={t('segments.add_group')} testId="segment-add-group" onPick={(field) => add(newGroup(field))} />}
        </div>
      )}
    </div>
  );
}

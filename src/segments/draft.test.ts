import { describe, expect, it } from 'vitest';
import { segmentTemplateDefinition } from '@tarvo/caisse-core';
import { definitionOf, draftOf, draftState, markUnavailable, moveBy, moveItem, newCondition, newGroup, removeItem, type Draft } from './draft.ts';

const hasEmail = { kind: 'condition', field: 'has_email', operator: 'is_true' };

describe('a draft', () => {
  it.each<[string, Draft, string]>([
    ['no condition', draftOf({ match: 'all', items: [] }), 'empty'],
    ['a template', draftOf(segmentTemplateDefinition('best_customers')), 'ready'],
    ['a condition still without its value', { match: 'all', items: [newCondition('spent')] }, 'incomplete'],
    ['a purchases condition, its period filled in', { match: 'all', items: [newCondition('purchased_within')] }, 'ready'],
    ['an unknown stored field', draftOf({ match: 'all', items: [hasEmail, { kind: 'condition', field: 'loyalty' }] }), 'unavailable'],
    ['an older stored rule', draftOf({ match: 'any', items: [{ condition: 'has_tag', params: { tag: 'vip' } }] }), 'ready'],
  ])('%s is %s', (_case, draft, state) => {
    expect(draftState(draft)).toBe(state);
  });

  it('marks what the service cannot count, and removing it makes the draft countable again', () => {
    const draft = markUnavailable(draftOf({ match: 'all', items: [hasEmail, { kind: 'group', match: 'any', items: [hasEmail, segmentTemplateDefinition('quotes_to_follow_up').items[0]] }] }), [
      { path: 'items.1.items.1', field: 'open_quote', reason: 'unknown' },
    ]);
    expect(draftState(draft)).toBe('unavailable');
    const group = draft.items[1]!;
    if (group.kind !== 'group') throw new Error('a group');
    expect(draftState(removeItem(draft, group.items[1]!.key))).toBe('ready');
  });

  it('drops a group left empty, and reorders items among their siblings only', () => {
    const group = newGroup('has_mobile');
    const first = newCondition('has_email');
    const draft: Draft = { match: 'all', items: [first, group] };
    expect(removeItem(draft, group.items[0]!.key).items).toEqual([first]);
    expect(definitionOf(moveItem(draft, group.key, first.key)).items).toEqual([{ kind: 'group', match: 'any', items: [{ kind: 'condition', field: 'has_mobile', operator: 'is_true' }] }, first.condition]);
    expect(moveItem(draft, group.items[0]!.key, first.key)).toEqual(draft);
  });

  it('moves one place with the keyboard, and stays put at either end', () => {
    const [a, b, c] = [newCondition('has_email'), newCondition('has_mobile'), newGroup('tag')];
    const draft: Draft = { match: 'all', items: [a, b, c] };
    const order = (moved: Draft) => moved.items.map((item) => item.key);
    expect(order(moveBy(draft, c.key, -1))).toEqual([a.key, c.key, b.key]);
    expect(order(moveBy(draft, a.key, 1))).toEqual([b.key, a.key, c.key]);
    expect(moveBy(draft, a.key, -1)).toBe(draft);
    expect(moveBy(draft, c.items[0]!.key, 1)).toBe(draft);
  });
});

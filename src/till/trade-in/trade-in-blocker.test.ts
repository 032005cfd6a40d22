import { DEFAULT_TRADE_IN_PRESET } from '@tarvo/caisse-core';
import { act, renderHook } from '@testing-library/react';
import { expect, test } from 'vitest';
import { draftBlockerOf, holdTradeInBlocker, useDraftBlocker } from './trade-in-blocker.ts';
import { editTradeInDraft, newTradeInDraft } from './trade-in-drafts.ts';

const first = newTradeInDraft('a', DEFAULT_TRADE_IN_PRESET);
const second = newTradeInDraft('b', DEFAULT_TRADE_IN_PRESET);

test.each([
  ['the second object, by its position', { code: 'INVALID_TRADE_IN_ARTICLE: p-9', ordinal: 2 }, second, 'caisse.trade_in.engine_code_article_invalid'],
  ['the first, with a reason the till does not know', { code: 'TRADE_IN_SOMETHING_NEW', ordinal: 1 }, first, 'caisse.trade_in.engine_code_invalid'],
  ['no object for a refusal of the whole ticket', { code: 'TRADE_IN_TRAINING', ordinal: null }, null, null],
  ['no object past the last one sent', { code: 'INVALID_TRADE_IN', ordinal: 3 }, null, null],
  ['none when the precheck passed', null, null, null],
])('a precheck blocker names %s', (_case, blocker, draft, key) => {
  const found = draftBlockerOf(blocker, [first, second]);
  expect(found && { draft: found.draft, key: found.text.key }).toEqual(draft && { draft, key });
});

test('the card shows the held reason until its object is edited, and the next precheck replaces it', () => {
  holdTradeInBlocker({ code: 'TRADE_IN_SERIAL_IN_STOCK', ordinal: 1 }, [first, second]);
  const edited = editTradeInDraft(first, { serialNumber: 'SN-2' });
  const cards = renderHook(({ drafts }) => drafts.map(useDraftBlocker), { initialProps: { drafts: [first, second] } });
  expect(cards.result.current.map((text) => text?.key ?? null)).toEqual(['caisse.trade_in.engine_code_serial_in_stock', null]);
  cards.rerender({ drafts: [edited, second] });
  expect(cards.result.current).toEqual([null, null]);
  cards.rerender({ drafts: [first, second] });
  act(() => holdTradeInBlocker(null, [first, second]));
  expect(cards.result.current).toEqual([null, null]);
});

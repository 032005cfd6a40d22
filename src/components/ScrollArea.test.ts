import { describe, expect, it } from 'vitest';
import { scrollEdges } from './ScrollArea';

describe('scroll area edges', () => {
  it.each([
    [{ scrollTop: 0, scrollHeight: 400, clientHeight: 400 }, { top: false, bottom: false, more: false }],
    [{ scrollTop: 4, scrollHeight: 408, clientHeight: 400 }, { top: false, bottom: false, more: false }],
    [{ scrollTop: 5, scrollHeight: 410, clientHeight: 400 }, { top: true, bottom: true, more: false }],
    [{ scrollTop: 0, scrollHeight: 500, clientHeight: 400 }, { top: false, bottom: true, more: false }],
    [{ scrollTop: 0, scrollHeight: 501, clientHeight: 400 }, { top: false, bottom: true, more: true }],
  ])('%j has %j', (element, edges) => {
    expect(scrollEdges(element)).toEqual(edges);
  });
});

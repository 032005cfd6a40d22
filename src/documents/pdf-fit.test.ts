import { expect, test } from 'vitest';
import { fitArea, fitsHeight, pageScale, type FitArea } from './pdf-fit';

const A4 = { width: 595, height: 842 };

test.for([
  ['a pane too narrow to draw in', 111, 600, true, null],
  ['the narrowest drawable pane', 112, 600, true, { width: 80, height: 568 }],
  ['a wide pane fitting width only', 800, 600, false, { width: 768, height: null }],
] as const)('%s (%d × %d) leaves %j', ([, width, height, fitHeight, area]) => {
  expect(fitArea(width, height, fitHeight)).toEqual(area);
});

test.for([
  [111, false],
  [112, true],
] as const)('a pane %d px high fits the height too: %s', ([height, fits]) => {
  expect(fitsHeight(height)).toBe(fits);
});

test.for([
  ['a narrow column shrinks to its width', { width: 297.5, height: null }, 0.5],
  ['a short pane shrinks to its height', { width: 595, height: 421 }, 0.5],
  ['a large pane never enlarges the page', { width: 2000, height: 2000 }, 1],
  ['the tighter of width and height wins', { width: 476, height: 421 }, 0.5],
] as const)('%s', ([, area, scale]) => {
  expect(pageScale(A4, area as FitArea)).toBeCloseTo(scale, 6);
});

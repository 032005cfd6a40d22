import { describe, expect, it } from 'vitest';
import { modifierSymbol, opensShortcutSheet, shortcutSheet } from './shortcuts.ts';

describe('shortcut sheet', () => {
  const labels = (desktopHost: boolean) => shortcutSheet(desktopHost).flatMap((context) => context.rows.map((row) => row.label));

  it('shows the display size keys only inside the desktop host', () => {
    expect(labels(true)).toEqual(expect.arrayContaining(['zoom', 'zoom_reset', 'search']));
    expect(labels(false)).not.toContain('zoom');
    expect(labels(false)).not.toContain('zoom_reset');
    expect(labels(false)).toContain('search');
  });

  it.each([
    ['macos', '⌘'],
    ['linux', 'Ctrl'],
    ['browser', 'Ctrl'],
  ])('writes the modifier on %s as %s', (name, symbol) => expect(modifierSymbol(name)).toBe(symbol));

  const typing = (tagName: string, contentEditable = false) => ({ tagName, isContentEditable: contentEditable }) as unknown as EventTarget;
  it.each([
    ['? on the page', { key: '?' }, true],
    ['? in a text field', { key: '?', target: typing('INPUT') }, false],
    ['? in a text area', { key: '?', target: typing('TEXTAREA') }, false],
    ['? in an editable element', { key: '?', target: typing('DIV', true) }, false],
    ['? with Control', { key: '?', ctrlKey: true }, false],
    ['another key', { key: '/' }, false],
  ])('%s', (_, event, opens) =>
    expect(opensShortcutSheet({ metaKey: false, ctrlKey: false, altKey: false, target: typing('BODY'), ...event })).toBe(opens));
});

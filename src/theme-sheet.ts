import { borderWidth, colors, density, elevation, font, fontFiles, kebab, layer, layout, radius, scale, space, transition } from './theme';

type TokenValue = string | number | readonly string[] | TokenTree;
type TokenTree = { readonly [key: string]: TokenValue };

/** Style variable declarations of a token tree; list entries are numbered from 1. */
function declarations(tree: TokenTree | readonly string[], prefix: string): string[] {
  const entries: [string, TokenValue][] = Array.isArray(tree)
    ? tree.map((value, index) => [String(index + 1), value])
    : Object.entries(tree);
  return entries.flatMap(([key, value]) =>
    typeof value === 'object' ? declarations(value, `${prefix}-${kebab(key)}`) : [`${prefix}-${kebab(key)}: ${value};`],
  );
}

const block = (selector: string, lines: string[]) => `${selector} {\n  ${lines.join('\n  ')}\n}`;

/** The style sheet text publishing the fonts and every token as a style variable. */
export function themeCss(): string {
  const staticTokens = [
    ...declarations(colors, '--color'),
    ...declarations(font, '--font'),
    ...declarations(space, '--space'),
    ...declarations(scale, '--scale'),
    ...declarations(radius, '--radius'),
    ...declarations(borderWidth, '--border'),
    ...declarations(elevation, '--elevation'),
    ...declarations(layer, '--layer'),
    ...declarations(layout, '--layout'),
    ...declarations(transition, '--transition'),
  ];
  const instant = Object.keys(transition.duration).map((name) => `--transition-duration-${kebab(name)}: 0s;`);
  const faces = fontFiles.map(({ family, weight, file, range }) =>
    block('@font-face', [
      `font-family: '${family}';`,
      'font-style: normal;',
      'font-display: swap;',
      `font-weight: ${weight};`,
      `src: url('/fonts/${file}') format('woff2');`,
      `unicode-range: ${range};`,
    ]),
  );
  return [
    ...faces,
    block(':root', [...staticTokens, ...declarations(density.standard, '--density')]),
    block('[data-density="touch"]', declarations(density.touch, '--density')),
    `@media (prefers-reduced-motion: reduce) {\n${block(':root', instant)}\n}`,
  ].join('\n');
}

/**
 * Adopts the token sheet. A constructed sheet is not an inline style, so the host's content
 * security policy lets it through; a plain style element serves where those are missing.
 */
export function installTheme(doc: Document = document): void {
  const css = themeCss();
  if ('adoptedStyleSheets' in doc && typeof CSSStyleSheet !== 'undefined' && 'replaceSync' in CSSStyleSheet.prototype) {
    const sheet = new CSSStyleSheet();
    sheet.replaceSync(css);
    doc.adoptedStyleSheets = [...doc.adoptedStyleSheets, sheet];
    return;
  }
  const style = doc.createElement('style');
  style.textContent = css;
  doc.head.append(style);
}

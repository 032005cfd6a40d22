import { cloneElement, Fragment, type ReactElement, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';

type Tags = Record<string, ReactElement<{ children?: ReactNode }>>;

interface RichTextProps {
  i18nKey: string;
  values?: Record<string, unknown>;
  /** The inline tags this text uses, each drawn as the given element. */
  tags: Tags;
}

type Node = string | { tag: string; children: Node[] };

/**
 * Splits a translation template into text and the allowed inline tags. The template is taken
 * before interpolation, so a tag inside a value (a customer named `<b>x`) can never become markup.
 */
export function parseTemplate(template: string, allowed: ReadonlySet<string>): Node[] {
  const root: Node[] = [];
  const open: { tag: string; children: Node[] }[] = [];
  const children = () => open.at(-1)?.children ?? root;
  const pattern = /<(\/?)([a-z][\w-]*)>/g;
  let last = 0;
  for (let match = pattern.exec(template); match; match = pattern.exec(template)) {
    const [text, closing, tag] = match as unknown as [string, string, string];
    if (!allowed.has(tag)) continue;
    if (closing && open.at(-1)?.tag !== tag) continue;
    if (match.index > last) children().push(template.slice(last, match.index));
    last = match.index + text.length;
    if (closing) {
      open.pop();
    } else {
      const element = { tag, children: [] as Node[] };
      children().push(element);
      open.push(element);
    }
  }
  if (last < template.length) children().push(template.slice(last));
  return root;
}

/** A translated text whose inline tags render as elements; values always render as text. */
export function RichText({ i18nKey, values = {}, tags }: RichTextProps) {
  const { t, i18n } = useTranslation();
  const template = t(i18nKey, { ...values, skipInterpolation: true });
  const fill = (text: string) => i18n.services.interpolator.interpolate(text, values, i18n.language, {});
  const render = (nodes: Node[]): ReactNode[] =>
    nodes.map((node, index) =>
      typeof node === 'string' ? (
        <Fragment key={index}>{fill(node)}</Fragment>
      ) : (
        cloneElement(tags[node.tag]!, { key: index }, ...render(node.children))
      ),
    );
  return <>{render(parseTemplate(template, new Set(Object.keys(tags))))}</>;
}

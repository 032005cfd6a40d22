import type { HelpBlock, HelpIndexEntry, HelpInline } from '@tarvo/caisse-core';
import { useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { openableLink } from './help-links.ts';
import { openHelpLink } from './open-outside.ts';

interface BodyContext {
  /** The articles the index knows, by reference: a reference to any other is not drawn. */
  known: ReadonlyMap<string, HelpIndexEntry>;
  onOpenArticle(ref: string): void;
}

function Inline({ inline }: { inline: HelpInline }) {
  const { t } = useTranslation();
  switch (inline.type) {
    case 'text':
      return <>{inline.text}</>;
    case 'strong':
      return <strong>{inline.text}</strong>;
    case 'code':
      return <code>{inline.text}</code>;
    case 'link': {
      // A link of another kind than the web or mail stays plain text.
      const url = openableLink(inline.href);
      if (!url) return <>{inline.text}</>;
      return (
        <a
          href={url.href}
          onClick={(event) => {
            event.preventDefault();
            void openHelpLink(url.href, t);
          }}
        >
          {inline.text}
        </a>
      );
    }
  }
}

const inlines = (list: readonly HelpInline[]) => list.map((inline, index) => <Inline key={index} inline={inline} />);

function ArticleImage({ src, alt }: { src: string; alt: string }) {
  const [failed, setFailed] = useState(false);
  if (!src || failed) return null;
  return <img className="tv-help-article__image" src={src} alt={alt} onError={() => setFailed(true)} />;
}

function Block({ block, context }: { block: HelpBlock; context: BodyContext }): ReactNode {
  switch (block.type) {
    case 'heading': {
      // The article's title is the page's heading: its sections sit one level below.
      const Heading = `h${Math.min(block.level + 1, 6)}` as 'h3';
      return <Heading className="tv-help-article__heading">{block.text}</Heading>;
    }
    case 'paragraph':
      return <p>{inlines(block.inlines)}</p>;
    case 'list':
    case 'steps': {
      const List = block.type === 'steps' || block.ordered ? 'ol' : 'ul';
      return (
        <List className={block.type === 'steps' ? 'tv-help-article__steps' : undefined}>
          {block.items.map((item, index) => (
            <li key={index}>
              {inlines(item.inlines)}
              <Blocks blocks={item.blocks} context={context} />
            </li>
          ))}
        </List>
      );
    }
    case 'callout':
      return (
        <aside className="tv-help-article__callout">
          <Blocks blocks={block.blocks} context={context} />
        </aside>
      );
    case 'image':
      return <ArticleImage src={block.src} alt={block.alt} />;
    case 'ref-link': {
      const entry = context.known.get(block.ref);
      if (!entry) return null;
      return (
        <p>
          <a
            href={`#/settings/support/${encodeURIComponent(entry.ref)}`}
            onClick={(event) => {
              event.preventDefault();
              context.onOpenArticle(entry.ref);
            }}
          >
            {entry.title}
          </a>
        </p>
      );
    }
  }
}

/** An article's blocks drawn as elements: its texts are never read as markup. */
export function Blocks({ blocks, context }: { blocks: readonly HelpBlock[]; context: BodyContext }) {
  return (
    <>
      {blocks.map((block, index) => (
        <Block key={index} block={block} context={context} />
      ))}
    </>
  );
}

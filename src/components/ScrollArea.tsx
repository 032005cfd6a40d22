import { ChevronDown } from 'lucide-react';
import { useCallback, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { prefersReducedMotion } from '../motion';
import { Button } from './Button';
import { cx } from './cx';
import { Icon } from './Icon';

const FADE_THRESHOLD = 4;
const MORE_THRESHOLD = 100;

interface ScrollEdges {
  top: boolean;
  bottom: boolean;
  more: boolean;
}

/** Which edges have more content beyond them. */
export function scrollEdges(element: Pick<HTMLElement, 'scrollTop' | 'scrollHeight' | 'clientHeight'>): ScrollEdges {
  const below = element.scrollHeight - element.clientHeight - element.scrollTop;
  return { top: element.scrollTop > FADE_THRESHOLD, bottom: below > FADE_THRESHOLD, more: below > MORE_THRESHOLD };
}

interface ScrollAreaProps {
  /** Offers a "more" button that scrolls to the end while much remains below. */
  showMore?: boolean;
  maxHeight?: number | string;
  className?: string;
  testId?: string;
  children: ReactNode;
}

export function ScrollArea({ showMore = false, maxHeight, className, testId, children }: ScrollAreaProps) {
  const { t } = useTranslation();
  const viewport = useRef<HTMLDivElement>(null);
  const [edges, setEdges] = useState<ScrollEdges>({ top: false, bottom: false, more: false });
  const measure = useCallback(() => {
    if (!viewport.current) return;
    const next = scrollEdges(viewport.current);
    setEdges((current) => (current.top === next.top && current.bottom === next.bottom && current.more === next.more ? current : next));
  }, []);

  useLayoutEffect(() => {
    const element = viewport.current;
    if (!element) return;
    measure();
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    for (const child of element.children) observer.observe(child);
    return () => observer.disconnect();
  }, [measure, children]);

  const scrollToEnd = () =>
    viewport.current?.scrollTo({ top: viewport.current.scrollHeight, behavior: prefersReducedMotion() ? 'auto' : 'smooth' });

  return (
    <div className={cx('tv-scroll', edges.top && 'tv-scroll--fade-top', edges.bottom && 'tv-scroll--fade-bottom', className)} data-testid={testId}>
      <div ref={viewport} className="tv-scroll__viewport" style={{ maxHeight }} onScroll={measure}>
        {children}
      </div>
      {showMore && edges.more && (
        <div className="tv-scroll__more" data-focus-skip="">
          <Button variant="soft" size="sm" tone="ink" onClick={scrollToEnd}>
            {t('scroll.more')}
            <Icon icon={ChevronDown} />
          </Button>
        </div>
      )}
    </div>
  );
}

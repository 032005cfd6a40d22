import type { ReactNode } from 'react';
import { Text } from '../components';
import { cx } from '../components/cx';
import './gate.css';
import { IdentityLine } from './IdentityLine';

interface GatePageProps {
  title: ReactNode;
  /** The identity line by default. */
  subtitle?: ReactNode;
  withShop?: boolean;
  wide?: boolean;
  screen: string;
  children: ReactNode;
}

/** The frame of every page shown before the till opens. */
export function GatePage({ title, subtitle, withShop, wide, screen, children }: GatePageProps) {
  return (
    <main className="tv-gate" data-screen={screen}>
      <span className="tv-gate__mark" aria-hidden="true">
        Tarvo
      </span>
      <section className={cx('tv-gate__panel', wide && 'tv-gate__panel--wide')} aria-labelledby={`${screen}-title`}>
        <header className="tv-gate__head">
          <Text as="h1" size="title" weight="bold" id={`${screen}-title`}>
            {title}
          </Text>
          {subtitle ?? <IdentityLine withShop={withShop} />}
        </header>
        {children}
      </section>
    </main>
  );
}

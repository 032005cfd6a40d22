import type { ReactNode } from 'react';

/** A chapter of the statistics: its title, the question it answers, its figures. */
export function Chapter({ title, question, children, testId }: { title: string; question: string; children: ReactNode; testId: string }) {
  return (
    <section className="tv-stats__chapter" data-testid={testId}>
      <h2 className="tv-stats__chapter-title">{title}</h2>
      <p className="tv-stats__question">{question}</p>
      {children}
    </section>
  );
}

import type { ProductRecord } from '@tarvo/caisse-core';
import type { ReactNode } from 'react';
import { Switch, Text } from '../../components';
import type { ProductEditorState } from './use-product-editor.ts';

// Pieces every section of the product editor uses.

export interface SectionProps {
  editor: ProductEditorState;
  product: ProductRecord | null;
}

export function Section({ title, children, testId }: { title: string; children: ReactNode; testId?: string }) {
  return (
    <section className="tv-product-editor__section" data-testid={testId}>
      <Text as="h3" size="md" weight="semibold">
        {title}
      </Text>
      <div className="tv-product-editor__grid">{children}</div>
    </section>
  );
}

/** A switch with its visible name; the label names the switch and a press on it toggles. */
export function SwitchRow({ label, ...props }: { label: string; checked: boolean; onChange(checked: boolean): void; testId?: string }) {
  return (
    <label className="tv-product-editor__switch">
      <Switch {...props} />
      <Text>{label}</Text>
    </label>
  );
}

export const errorOf = (editor: ProductEditorState, field: string, text: string | null) => (editor.isMarked(field) ? (text ?? undefined) : undefined);

import type { ComponentType } from 'react';
import { ProductEditorPage } from './ProductEditorShell.tsx';

/** The catalogue screen's views this area builds, by the route's `view`. */
export const catalogueViews: Record<'nouveau' | 'article', ComponentType> = {
  nouveau: ProductEditorPage,
  article: ProductEditorPage,
};

import type { CSSProperties, ReactNode } from 'react';
import { cssVar, space } from '../theme';
import { cx } from './cx';

interface StackProps {
  gap?: keyof typeof space;
  align?: CSSProperties['alignItems'];
  justify?: CSSProperties['justifyContent'];
  wrap?: boolean;
  className?: string;
  children?: ReactNode;
}

function Stack({ direction, gap = 'sm', align, justify, wrap, className, children }: StackProps & { direction: 'row' | 'column' }) {
  return (
    <div
      className={cx('tv-stack', className)}
      style={{ flexDirection: direction, gap: cssVar('space', gap), alignItems: align, justifyContent: justify, flexWrap: wrap ? 'wrap' : undefined }}
    >
      {children}
    </div>
  );
}

export function HStack(props: StackProps) {
  return <Stack direction="row" align="center" {...props} />;
}

export function VStack(props: StackProps) {
  return <Stack direction="column" {...props} />;
}

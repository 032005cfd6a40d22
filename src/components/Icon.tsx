import type { LucideIcon } from 'lucide-react';

interface IconProps {
  icon: LucideIcon;
  /** Pixels; the density's icon size by default. */
  size?: number;
  /** Named icons are announced; others are decoration. */
  label?: string;
  className?: string;
}

export function Icon({ icon: Glyph, size, label, className }: IconProps) {
  return (
    <Glyph
      className={className ? `tv-icon ${className}` : 'tv-icon'}
      style={size ? { width: size, height: size } : undefined}
      strokeWidth={2}
      aria-hidden={label ? undefined : true}
      aria-label={label}
      role={label ? 'img' : undefined}
      focusable={false}
    />
  );
}

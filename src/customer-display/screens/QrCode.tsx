import { create } from 'qrcode';
import { useMemo } from 'react';

/** A QR code of a text, drawn as SVG so it stays sharp at any size. */
export function QrCode({ text, size, label }: { text: string; size: number; label?: string }) {
  const { cells, count } = useMemo(() => {
    const modules = create(text, { errorCorrectionLevel: 'M' }).modules;
    const dark: string[] = [];
    for (let row = 0; row < modules.size; row += 1) {
      for (let col = 0; col < modules.size; col += 1) if (modules.get(row, col)) dark.push(`M${col} ${row}h1v1h-1z`);
    }
    return { cells: dark.join(''), count: modules.size };
  }, [text]);
  return (
    <svg
      className="cd-qr"
      role="img"
      aria-label={label ?? text}
      width={size}
      height={size}
      viewBox={`-2 -2 ${count + 4} ${count + 4}`}
      shapeRendering="crispEdges"
    >
      <rect x={-2} y={-2} width={count + 4} height={count + 4} fill="#fff" />
      <path d={cells} fill="#111" />
    </svg>
  );
}

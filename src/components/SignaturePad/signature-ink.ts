import { colors } from '../../theme';
import type { SignaturePoint } from './signature-drawing';

export const INK_COLOR = colors.neutral[900];

/** Draws strokes in round ink, a one-point stroke as a dot; `place` maps a grid point to pixels. */
export function drawStrokes(
  context: CanvasRenderingContext2D,
  strokes: readonly (readonly SignaturePoint[])[],
  place: (point: SignaturePoint) => [number, number],
  lineWidth: number,
): void {
  context.strokeStyle = INK_COLOR;
  context.fillStyle = INK_COLOR;
  context.lineWidth = lineWidth;
  context.lineCap = 'round';
  context.lineJoin = 'round';
  for (const stroke of strokes) {
    const [first, ...rest] = stroke.map(place);
    if (!first) continue;
    context.beginPath();
    if (rest.length === 0) {
      context.arc(first[0], first[1], lineWidth / 2, 0, Math.PI * 2);
      context.fill();
      continue;
    }
    context.moveTo(first[0], first[1]);
    for (const [x, y] of rest) context.lineTo(x, y);
    context.stroke();
  }
}

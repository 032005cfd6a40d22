import { GRID_MAX, type SignatureDrawing } from './signature-drawing';
import { loadTypedFont, normaliseTypedName, signatureFont } from './signature-font';
import { drawStrokes, INK_COLOR } from './signature-ink';

export type SignatureImageErrorCode = 'SIGNATURE_IMAGE_FAILED' | 'SIGNATURE_IMAGE_TOO_LARGE' | 'SIGNATURE_FONT_FAILED';

export const SIGNATURE_IMAGE_WIDTH = 720;
export const SIGNATURE_IMAGE_HEIGHT = 240;
/** What the remote service takes as signature evidence. */
export const MAX_SIGNATURE_PNG_BYTES = 49_152;
/** Each scale tried in turn until the image fits the byte budget. */
const SCALES = [1, 0.5, 0.25] as const;

type Draw = (context: CanvasRenderingContext2D, width: number, height: number, scale: number) => void;

async function renderAt(draw: Draw, scale: number): Promise<Blob> {
  const canvas = document.createElement('canvas');
  canvas.width = SIGNATURE_IMAGE_WIDTH * scale;
  canvas.height = SIGNATURE_IMAGE_HEIGHT * scale;
  const context = canvas.getContext('2d');
  if (!context) throw new Error('SIGNATURE_IMAGE_FAILED');
  context.fillStyle = '#ffffff';
  context.fillRect(0, 0, canvas.width, canvas.height);
  draw(context, canvas.width, canvas.height, scale);
  const png = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/png'));
  if (!png) throw new Error('SIGNATURE_IMAGE_FAILED');
  return png;
}

/** The first rendering, from full size down to a quarter, that fits the byte budget. */
export async function renderWithinBudget(render: (scale: number) => Promise<Blob>): Promise<Blob> {
  for (const scale of SCALES) {
    const png = await render(scale);
    if (png.size <= MAX_SIGNATURE_PNG_BYTES) return png;
  }
  throw new Error('SIGNATURE_IMAGE_TOO_LARGE');
}

/** The drawing fitted and centred on the image, in its own proportions. */
export function renderDrawnPng(drawing: SignatureDrawing): Promise<Blob> {
  const points = drawing.strokes.flat().map(({ x, y }) => [(x / GRID_MAX) * drawing.aspect, y / GRID_MAX] as const);
  const xs = points.map(([x]) => x);
  const ys = points.map(([, y]) => y);
  const left = Math.min(...xs);
  const top = Math.min(...ys);
  const boxWidth = Math.max(Math.max(...xs) - left, 0.001);
  const boxHeight = Math.max(Math.max(...ys) - top, 0.001);
  const draw: Draw = (context, width, height, scale) => {
    if (points.length === 0) return;
    const margin = 12 * scale;
    const fit = Math.min((width - 2 * margin) / boxWidth, (height - 2 * margin) / boxHeight);
    const offsetX = (width - boxWidth * fit) / 2;
    const offsetY = (height - boxHeight * fit) / 2;
    drawStrokes(
      context,
      drawing.strokes,
      ({ x, y }) => [offsetX + ((x / GRID_MAX) * drawing.aspect - left) * fit, offsetY + (y / GRID_MAX - top) * fit],
      Math.max(2, 3 * scale),
    );
  };
  return renderWithinBudget((scale) => renderAt(draw, scale));
}

/** The name written in the handwriting face, as large as fits, centred. */
export async function renderTypedPng(name: string): Promise<Blob> {
  await loadTypedFont(name);
  const text = normaliseTypedName(name);
  const draw: Draw = (context, width, height) => {
    const margin = Math.max(width * 0.06, 8);
    let size = Math.max(height * 0.6, 8);
    context.font = signatureFont(size);
    const measured = context.measureText(text).width;
    const room = width - 2 * margin;
    if (measured > room) {
      size = Math.max(6, size * (room / measured));
      context.font = signatureFont(size);
    }
    const metrics = context.measureText(text);
    context.fillStyle = INK_COLOR;
    context.textAlign = 'center';
    context.textBaseline = 'alphabetic';
    context.fillText(text, width / 2, (height + metrics.actualBoundingBoxAscent - metrics.actualBoundingBoxDescent) / 2);
  };
  return renderWithinBudget((scale) => renderAt(draw, scale));
}

/** The image's bytes in standard base64 without any prefix, as the till uploads them. */
export async function pngToBase64(png: Blob): Promise<string> {
  const dataUrl = await new Promise<string>((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error('SIGNATURE_IMAGE_FAILED'));
    reader.readAsDataURL(png);
  });
  return dataUrl.slice(dataUrl.indexOf(',') + 1);
}

import { useCallback, useEffect, useRef, type PointerEvent as ReactPointerEvent } from 'react';
import { beginStroke, clampAspect, copyDrawing, extendStroke, GRID_MAX, toGrid, type SignatureDrawing } from './signature-drawing';
import { drawStrokes, INK_COLOR } from './signature-ink';

export interface SignatureCanvasProps {
  value: SignatureDrawing;
  disabled: boolean;
  onStrokeStart?: () => void;
  /** Called once per finished stroke with a copy of the drawing. */
  onChange: (drawing: SignatureDrawing) => void;
  label: string;
}

const STROKE_WIDTH = 2.5;

function paint(canvas: HTMLCanvasElement, drawing: SignatureDrawing): void {
  const context = canvas.getContext('2d');
  if (!context) return;
  const ratio = window.devicePixelRatio || 1;
  const width = canvas.clientWidth;
  const height = canvas.clientHeight;
  if (canvas.width !== Math.round(width * ratio) || canvas.height !== Math.round(height * ratio)) {
    canvas.width = Math.round(width * ratio);
    canvas.height = Math.round(height * ratio);
  }
  context.setTransform(ratio, 0, 0, ratio, 0, 0);
  context.clearRect(0, 0, width, height);
  // The guide line the customer signs on.
  context.save();
  context.strokeStyle = INK_COLOR;
  context.globalAlpha = 0.3;
  context.lineWidth = 1;
  context.setLineDash([6, 6]);
  context.beginPath();
  context.moveTo(width * 0.06, height * 0.74);
  context.lineTo(width * 0.94, height * 0.74);
  context.stroke();
  context.restore();
  drawStrokes(context, drawing.strokes, ({ x, y }) => [(x / GRID_MAX) * width, (y / GRID_MAX) * height], STROKE_WIDTH);
}

/** The surface a signature is drawn on with a finger, a pen or the mouse. */
export function SignatureCanvas({ value, disabled, onStrokeStart, onChange, label }: SignatureCanvasProps) {
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const drawing = useRef(copyDrawing(value));
  const activePointer = useRef<number | null>(null);

  const repaint = useCallback(() => {
    if (canvasRef.current) paint(canvasRef.current, drawing.current);
  }, []);

  // The value from the host replaces what is shown, except during a stroke it has not seen yet.
  useEffect(() => {
    if (activePointer.current !== null) return;
    drawing.current = copyDrawing(value);
    repaint();
  }, [value, repaint]);

  useEffect(() => {
    const canvas = canvasRef.current;
    if (!canvas || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(repaint);
    observer.observe(canvas);
    // A window moved to a screen of another pixel density keeps its size but needs sharper pixels.
    let density: MediaQueryList | undefined;
    const watchDensity = () => {
      density?.removeEventListener('change', onDensity);
      density = window.matchMedia?.(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
      density?.addEventListener('change', onDensity);
    };
    const onDensity = () => {
      watchDensity();
      repaint();
    };
    watchDensity();
    return () => {
      observer.disconnect();
      density?.removeEventListener('change', onDensity);
    };
  }, [repaint]);

  const gridPoint = (event: { clientX: number; clientY: number }, box: DOMRect) => ({
    x: toGrid(event.clientX - box.left, box.width),
    y: toGrid(event.clientY - box.top, box.height),
  });

  const onPointerDown = (event: ReactPointerEvent<HTMLCanvasElement>) => {
    if (disabled || activePointer.current !== null) return;
    if (event.pointerType === 'mouse' && event.button !== 0) return;
    const box = event.currentTarget.getBoundingClientRect();
    if (!beginStroke(drawing.current, gridPoint(event, box))) return;
    drawing.current.aspect = clampAspect(box.width, box.height);
    activePointer.current = event.pointerId;
    event.currentTarget.setPointerCapture?.(event.pointerId);
    event.preventDefault();
    onStrokeStart?.();
    repaint();
  };

  const onPointerMove = (event: ReactPointerEvent<HTMLCanvasElement>) => {
    if (event.pointerId !== activePointer.current) return;
    const box = event.currentTarget.getBoundingClientRect();
    const native = event.nativeEvent;
    const positions = native.getCoalescedEvents?.() ?? [];
    let added = false;
    for (const position of positions.length > 0 ? positions : [native]) {
      added = extendStroke(drawing.current, gridPoint(position, box)) || added;
    }
    if (added) repaint();
  };

  const onPointerEnd = (event: ReactPointerEvent<HTMLCanvasElement>) => {
    if (event.pointerId !== activePointer.current) return;
    activePointer.current = null;
    onChange(copyDrawing(drawing.current));
  };

  return (
    <canvas
      ref={canvasRef}
      className="tv-signature-pad__canvas"
      role="img"
      aria-label={label}
      aria-disabled={disabled || undefined}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={onPointerEnd}
      onPointerCancel={onPointerEnd}
    />
  );
}

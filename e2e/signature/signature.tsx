// The signature pad and renderer alone on a page, driven by the browser test:
// window.showPad(width, height, typed?) and window.drawings (each drawing the pad handed on),
// window.renderDrawn(drawing) and window.renderTyped(name) (the PNG's size, dimensions and first pixels or the error),
// window.typedStatus(name), window.waitTyped(name).
import { useState, useSyncExternalStore } from 'react';
import { createRoot } from 'react-dom/client';
import {
  emptyDrawing,
  pngToBase64,
  renderDrawnPng,
  renderTypedPng,
  SignaturePad,
  subscribeTypedStatus,
  typedStatus,
  type SignatureDrawing,
  type TypedStatus,
} from '../../src/components/SignaturePad';
import { installTheme } from '../../src/theme-sheet';

export interface RenderedPng {
  bytes: number;
  width: number;
  height: number;
  base64: string;
  /** How many pixels carry ink (darker than mid grey), and the first and last columns holding any. */
  inked: number;
  inkLeft: number;
  inkRight: number;
}

declare global {
  interface Window {
    showPad(width: number, height: number, typed?: TypedNames): void;
    drawings: SignatureDrawing[];
    renderDrawn(drawing: SignatureDrawing): Promise<RenderedPng | string>;
    renderTyped(name: string): Promise<RenderedPng | string>;
    typedStatus(name: string): TypedStatus;
    waitTyped(name: string): Promise<TypedStatus>;
  }
}

installTheme();
window.drawings = [];

interface TypedNames {
  signer: string;
  guardian?: string;
}

function Pad({ emptyAspect, typed }: { emptyAspect: number; typed?: TypedNames }) {
  const [value, setValue] = useState(emptyDrawing());
  const signer = typed?.signer ?? 'Zoé Martin';
  const typedName = typed?.guardian ?? signer;
  const typedReady = useSyncExternalStore(subscribeTypedStatus, () => typed !== undefined && typedStatus(typedName) === 'ready');
  return (
    <SignaturePad
      value={value}
      onChange={(drawing) => {
        window.drawings.push(drawing);
        setValue(drawing);
      }}
      emptyAspect={emptyAspect}
      signerName={signer}
      guardianName={typed?.guardian}
      method={typed ? 'typed' : 'drawn'}
      typedReady={typedReady}
      label="Signature"
      signerLine={`Signature de ${signer}`}
      tooShortHint="Signature trop courte"
      clearLabel="Effacer"
      placeholder="Signez ici"
    />
  );
}

const host = document.getElementById('pad')!;
const root = createRoot(host);
window.showPad = (width, height, typed) => {
  host.style.width = `${width}px`;
  root.render(<Pad key={`${width}x${height}`} emptyAspect={width / height} typed={typed} />);
};

async function describePng(png: Blob): Promise<RenderedPng> {
  const bitmap = await createImageBitmap(png);
  const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
  const context = canvas.getContext('2d')!;
  context.drawImage(bitmap, 0, 0);
  const data = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
  let inked = 0;
  let inkLeft = bitmap.width;
  let inkRight = -1;
  for (let i = 0; i < data.length; i += 4) {
    if (data[i]! >= 128) continue;
    const column = (i / 4) % bitmap.width;
    inked += 1;
    inkLeft = Math.min(inkLeft, column);
    inkRight = Math.max(inkRight, column);
  }
  return { bytes: png.size, width: bitmap.width, height: bitmap.height, base64: await pngToBase64(png), inked, inkLeft, inkRight };
}

const settle = (render: Promise<Blob>) => render.then(describePng, (error: Error) => error.message);
window.renderDrawn = (drawing) => settle(renderDrawnPng(drawing));
window.renderTyped = (name) => settle(renderTypedPng(name));
window.typedStatus = typedStatus;
window.waitTyped = (name) =>
  new Promise((resolve) => {
    const check = () => {
      const status = typedStatus(name);
      if (status === 'loading') return;
      stop();
      resolve(status);
    };
    const stop = subscribeTypedStatus(check);
    check();
  });

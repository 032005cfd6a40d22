// Two ways of showing a PDF's pages, each timed from the bytes to every page on screen:
// window.drawWithPreview(base64) through the till's preview, window.drawStraight(base64) with the
// renderer alone (the floor: one canvas a page at its natural size, each shown as soon as it is
// drawn; no fitting, no resize handling, no swap).
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import { PdfPages } from '../../../src/documents/PdfPages';
import { openPdf } from '../../../src/documents/pdf-renderer';
import '../../../src/i18n';

declare global {
  interface Window {
    drawWithPreview(base64: string, pages: number): Promise<number>;
    drawStraight(base64: string): Promise<number>;
    clearPane(): void;
  }
}

const pane = document.getElementById('pane')!;
let root = createRoot(pane);
const bytesOf = (base64: string) => Uint8Array.from(atob(base64), (character) => character.charCodeAt(0));
const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

window.clearPane = () => {
  root.unmount();
  pane.replaceChildren();
  root = createRoot(pane);
};

window.drawWithPreview = async (base64, pages) => {
  const file = bytesOf(base64);
  const start = performance.now();
  flushSync(() => root.render(<PdfPages file={file} documentNumber="bench" />));
  await new Promise<void>((resolve) => {
    const shown = () => pane.querySelectorAll('canvas').length === pages;
    if (shown()) return resolve();
    const observer = new MutationObserver(() => {
      if (!shown()) return;
      observer.disconnect();
      resolve();
    });
    observer.observe(pane, { childList: true, subtree: true });
  });
  await nextFrame();
  return performance.now() - start;
};

window.drawStraight = async (base64) => {
  const file = bytesOf(base64);
  const start = performance.now();
  const loading = await openPdf(file);
  const document_ = await loading.promise;
  const pages = await Promise.all(Array.from({ length: document_.numPages }, (_, index) => document_.getPage(index + 1)));
  const drawn = pages.map((page) => {
    const viewport = page.getViewport({ scale: 1 });
    const canvas = document.createElement('canvas');
    canvas.width = Math.floor(viewport.width);
    canvas.height = Math.floor(viewport.height);
    // Into a canvas still off the page, shown once drawn: cheaper than drawing on screen.
    return page.render({ canvas, viewport }).promise.then(() => void pane.append(canvas));
  });
  await Promise.all(drawn);
  await nextFrame();
  const elapsed = performance.now() - start;
  await loading.destroy();
  return elapsed;
};

document.body.dataset.ready = 'true';

import type { PDFDocumentLoadingTask, PDFPageProxy, RenderTask } from 'pdfjs-dist';
import { areaKey, fitArea, fitsHeight, pageScale, type FitArea } from './pdf-fit';
import { openPdf } from './pdf-renderer';

/** Resizes after the first draw are let settle this long before the pages are drawn again. */
export const REDRAW_DELAY_MS = 150;

/**
 * Draws a document's pages into `sheet`, fitted to `pane`, and keeps them fitted as the pane is
 * resized. Each redraw happens off-screen and replaces the pages shown only once it is complete
 * and still wanted, so the operator never sees half a document or a stale size.
 */
export class PdfPagesDrawing {
  private loading: PDFDocumentLoadingTask | null = null;
  private pages: PDFPageProxy[] | null = null;
  private readonly observer: ResizeObserver;
  private fitHeight: boolean | null = null;
  private wantedKey: string | null = null;
  private tasks: RenderTask[] = [];
  private timer: ReturnType<typeof setTimeout> | undefined;
  private stopped = false;

  constructor(
    private readonly pane: HTMLElement,
    private readonly sheet: HTMLElement,
    bytes: Uint8Array,
    private readonly onFailure: (error: unknown) => void,
  ) {
    this.observer = new ResizeObserver(() => this.resized());
    this.observer.observe(pane);
    void this.open(bytes);
  }

  /** Stops for good: no more draws, the draws in flight cancelled, the document released. */
  dispose(): void {
    if (this.stopped) return;
    this.stopped = true;
    this.observer.disconnect();
    clearTimeout(this.timer);
    this.cancelDraws();
    void this.loading?.destroy();
    this.loading = null;
    this.pages = null;
  }

  private async open(bytes: Uint8Array): Promise<void> {
    try {
      const loading = await openPdf(bytes);
      if (this.stopped) {
        // Destroying rejects the document's promise with the teardown; nothing waits for it now.
        loading.promise.catch(() => undefined);
        void loading.destroy();
        return;
      }
      this.loading = loading;
      const document = await loading.promise;
      const pages = await Promise.all(Array.from({ length: document.numPages }, (_, index) => document.getPage(index + 1)));
      if (this.stopped) return;
      this.pages = pages;
      this.sheet.dataset.pages = String(pages.length);
      this.drawIfChanged();
    } catch (error) {
      this.fail(error);
    }
  }

  private resized(): void {
    if (!this.pages) return;
    // The first draw is at once; later ones wait for the resizing to stop.
    if (this.wantedKey === null) {
      this.drawIfChanged();
      return;
    }
    clearTimeout(this.timer);
    this.timer = setTimeout(() => this.drawIfChanged(), REDRAW_DELAY_MS);
  }

  private drawIfChanged(): void {
    if (this.stopped || !this.pages) return;
    const { clientWidth, clientHeight } = this.pane;
    const area = fitArea(clientWidth, clientHeight, this.fitHeight ?? fitsHeight(clientHeight));
    if (!area) return;
    this.fitHeight ??= area.height !== null;
    const key = areaKey(area);
    if (key === this.wantedKey) return;
    this.wantedKey = key;
    this.cancelDraws();
    void this.draw(this.pages, area, key);
  }

  private async draw(pages: readonly PDFPageProxy[], area: FitArea, key: string): Promise<void> {
    const ratio = window.devicePixelRatio || 1;
    const drawn = pages.map((page) => {
      const natural = page.getViewport({ scale: 1 });
      const scale = pageScale(natural, area);
      const viewport = page.getViewport({ scale: scale * ratio });
      const canvas = document.createElement('canvas');
      canvas.className = 'tv-pdf-pages__page';
      canvas.width = Math.floor(viewport.width);
      canvas.height = Math.floor(viewport.height);
      canvas.style.width = `${Math.floor(natural.width * scale)}px`;
      canvas.style.height = `${Math.floor(natural.height * scale)}px`;
      const task = page.render({ canvas, viewport });
      this.tasks.push(task);
      return { canvas, done: task.promise };
    });
    try {
      await Promise.all(drawn.map(({ done }) => done));
    } catch (error) {
      // A draw cancelled for a newer size is no failure.
      if (key === this.wantedKey && !this.stopped) this.fail(error);
      return;
    }
    if (key !== this.wantedKey || this.stopped) return;
    this.tasks = [];
    this.sheet.replaceChildren(...drawn.map(({ canvas }) => canvas));
    this.sheet.dataset.drawn = key;
  }

  private cancelDraws(): void {
    for (const task of this.tasks) task.cancel();
    this.tasks = [];
  }

  private fail(error: unknown): void {
    if (this.stopped) return;
    this.dispose();
    this.onFailure(error);
  }
}

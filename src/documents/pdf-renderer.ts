// The worker is the renderer's own `.mjs`, served beside the page (never a blob built at run time).
import workerUrl from 'pdfjs-dist/build/pdf.worker.min.mjs?url';

type Renderer = typeof import('pdfjs-dist');

/** Where the renderer fetches the standard fonts a document uses without embedding them. */
export const STANDARD_FONTS_URL = '/pdf-fonts/';

let loading: Promise<Renderer> | null = null;

/** The PDF renderer, loaded on first use only: most screens never show a PDF. */
export function loadPdfRenderer(): Promise<Renderer> {
  loading ??= import('pdfjs-dist').then(
    (renderer) => {
      renderer.GlobalWorkerOptions.workerSrc = workerUrl;
      return renderer;
    },
    (error: unknown) => {
      loading = null; // a later preview tries again
      throw error;
    },
  );
  return loading;
}

/** Opens a document from its bytes; the renderer takes a copy, the caller keeps its own. */
export async function openPdf(bytes: Uint8Array) {
  const renderer = await loadPdfRenderer();
  return renderer.getDocument({
    data: bytes.slice(),
    standardFontDataUrl: STANDARD_FONTS_URL,
    // The shipped fonts, not whatever the machine has: a document looks the same on every till.
    useSystemFonts: false,
    // The page policy allows no evaluated code.
    isEvalSupported: false,
  });
}

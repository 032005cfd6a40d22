// The PDF preview alone on a page, in a pane the browser test sizes:
// window.showPdf(base64, number, width, height), window.sizePane(width, height), window.hidePdf().
import { createRoot } from 'react-dom/client';
import { I18nextProvider } from 'react-i18next';
import { PdfPages } from '../../src/documents/PdfPages';
import { translations } from '../../src/i18n';
import { namespacesOf } from '../../src/i18n/on-demand-namespaces';

declare global {
  interface Window {
    showPdf(base64: string, documentNumber: string, width: number, height: number): void;
    sizePane(width: number, height: number): void;
    hidePdf(): void;
  }
}

const pane = document.getElementById('pane')!;
const root = createRoot(pane);

window.sizePane = (width, height) => {
  pane.style.width = `${width}px`;
  pane.style.height = `${height}px`;
};

window.showPdf = (base64, documentNumber, width, height) => {
  window.sizePane(width, height);
  const file = Uint8Array.from(atob(base64), (character) => character.charCodeAt(0));
  root.render(
    <I18nextProvider i18n={translations.i18n}>
      <PdfPages file={file} documentNumber={documentNumber} />
    </I18nextProvider>,
  );
};

window.hidePdf = () => root.render(null);

// The preview's texts come with the frame, which this page does not load.
await translations.loadNamespaces(namespacesOf('frame'));
document.body.dataset.ready = 'true';

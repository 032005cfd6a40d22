import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { cx } from '../components/cx';
import { PREVIEW_PADDING } from './pdf-fit';
import { PdfPagesDrawing } from './pdf-drawing';
import './pdf-pages.css';

export interface PdfPagesProps {
  /** The PDF's bytes. */
  file: Uint8Array;
  /** The document's number, for the preview's accessible name. */
  documentNumber: string;
  className?: string;
}

/** A scrolling preview of a PDF's pages, fitted to the room it is given. */
export function PdfPages({ file, documentNumber, className }: PdfPagesProps) {
  const { t } = useTranslation();
  const pane = useRef<HTMLDivElement>(null);
  const sheet = useRef<HTMLDivElement>(null);
  // Tied to the file, so that another file is tried afresh.
  const [failedFile, setFailedFile] = useState<Uint8Array | null>(null);
  const failed = failedFile === file;

  useEffect(() => {
    if (!pane.current || !sheet.current) return;
    const drawing = new PdfPagesDrawing(pane.current, sheet.current, file, (error) => {
      console.warn('pdf preview failed', error);
      setFailedFile(file);
    });
    return () => drawing.dispose();
  }, [file]);

  return (
    <div
      ref={pane}
      role="region"
      aria-label={t('invoice.pdf_preview_title', { number: documentNumber })}
      className={cx('tv-pdf-pages', className)}
      style={{ padding: PREVIEW_PADDING }}
      data-testid="pdf-pages"
    >
      {failed ? (
        <p className="tv-pdf-pages__undrawable">{t('invoice.pdf_preview_undrawable')}</p>
      ) : (
        <div ref={sheet} className="tv-pdf-pages__sheet" />
      )}
    </div>
  );
}

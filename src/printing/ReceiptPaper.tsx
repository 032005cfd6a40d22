import { emphasisStyle, encodeBarcode, type PrintRow } from '@tarvo/caisse-core';
import { useState, type CSSProperties } from 'react';
import './receipt-paper.css';

const PAPER_COLUMNS = 48;
const BASE_FONT_PX = 11;
const BAR_HEIGHT = 40;

/** Print rows drawn as a monospaced roll of 48 character widths. */
export function ReceiptPaper({ rows, logoUrl, testId }: { rows: readonly PrintRow[]; logoUrl?: string | null; testId?: string }) {
  return (
    <div className="tv-receipt-paper" style={{ '--tv-receipt-columns': PAPER_COLUMNS, fontSize: BASE_FONT_PX } as CSSProperties} data-testid={testId}>
      {rows.map((row, index) => (
        <PaperRow key={index} row={row} logoUrl={logoUrl ?? null} />
      ))}
    </div>
  );
}

function PaperRow({ row, logoUrl }: { row: PrintRow; logoUrl: string | null }) {
  switch (row.kind) {
    case 'blank':
      return <div className="tv-receipt-paper__line">{'\u00a0'}</div>;
    case 'logo':
      return logoUrl ? <PaperLogo url={logoUrl} /> : null;
    case 'barcode':
      return <PaperBarcode value={row.value} caption={row.caption} />;
    case 'text': {
      const { scale, bold } = emphasisStyle(row.emphasis);
      return (
        <div className="tv-receipt-paper__line" style={{ fontSize: BASE_FONT_PX * scale, fontWeight: bold ? 700 : 400 }}>
          {row.text || '\u00a0'}
        </div>
      );
    }
  }
}

/** The shop's logo, hidden when it cannot be loaded. */
function PaperLogo({ url }: { url: string }) {
  const [failed, setFailed] = useState(false);
  if (failed) return null;
  return (
    <div className="tv-receipt-paper__logo">
      <img src={url} alt="" onError={() => setFailed(true)} data-testid="receipt-paper-logo" />
    </div>
  );
}

function PaperBarcode({ value, caption }: { value: string; caption: string }) {
  const symbol = encodeBarcode(value);
  const bars: { x: number; width: number }[] = [];
  if (symbol) {
    symbol.modules.forEach((bar, index) => {
      if (!bar) return;
      const last = bars[bars.length - 1];
      const x = symbol.quietLeft + index;
      if (last && last.x + last.width === x) last.width += 1;
      else bars.push({ x, width: 1 });
    });
  }
  const width = symbol ? symbol.quietLeft + symbol.modules.length + symbol.quietRight : 0;
  return (
    <div className="tv-receipt-paper__barcode">
      {symbol && (
        <svg viewBox={`0 0 ${width} ${BAR_HEIGHT}`} width={width * 1.5} height={BAR_HEIGHT} preserveAspectRatio="none" role="img" aria-label={caption} data-testid="receipt-paper-barcode">
          {bars.map((bar) => (
            <rect key={bar.x} x={bar.x} y={0} width={bar.width} height={BAR_HEIGHT} />
          ))}
        </svg>
      )}
      <div className="tv-receipt-paper__line">{caption}</div>
    </div>
  );
}

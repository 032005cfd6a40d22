import { encodeBarcode, type PrintRow } from '@tarvo/caisse-core';
import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { ReceiptPaper } from './ReceiptPaper';

const rows: PrintRow[] = [
  { kind: 'logo' },
  { kind: 'text', text: 'CYCLES DÉMO', emphasis: 'double' },
  { kind: 'text', text: 'Total', emphasis: 'bold' },
  { kind: 'blank' },
  { kind: 'barcode', value: '296000001000012837', caption: 'RCT-000128' },
  { kind: 'barcode', value: 'é', caption: 'only a caption' },
];

describe('the receipt paper', () => {
  it('draws text at the emphasis size, a blank line, and the bars of the barcode encoder', () => {
    const { container } = render(<ReceiptPaper rows={rows} logoUrl="/logo.png" testId="paper" />);
    const lines = [...container.querySelectorAll<HTMLElement>('.tv-receipt-paper__line')];
    expect(lines.map((line) => [line.textContent, line.style.fontSize, line.style.fontWeight]).slice(0, 3)).toEqual([
      ['CYCLES DÉMO', '22px', '700'],
      ['Total', '11px', '700'],
      ['\u00a0', '', ''],
    ]);

    const symbol = encodeBarcode('296000001000012837')!;
    const svg = screen.getByTestId('receipt-paper-barcode');
    const width = symbol.quietLeft + symbol.modules.length + symbol.quietRight;
    expect(svg.getAttribute('viewBox')).toBe(`0 0 ${width} 40`);
    const drawn = Array.from({ length: width }, () => false);
    for (const rect of svg.querySelectorAll('rect')) {
      for (let x = Number(rect.getAttribute('x')); x < Number(rect.getAttribute('x')) + Number(rect.getAttribute('width')); x++) drawn[x] = true;
    }
    expect(drawn.slice(symbol.quietLeft, symbol.quietLeft + symbol.modules.length)).toEqual(symbol.modules);
    expect(drawn.slice(0, symbol.quietLeft).some(Boolean)).toBe(false);
    expect(screen.getByText('RCT-000128')).toBeTruthy();
    // A value the encoder cannot draw keeps its caption alone.
    expect(screen.getAllByTestId('receipt-paper-barcode')).toHaveLength(1);
    expect(screen.getByText('only a caption')).toBeTruthy();
  });

  it('hides a logo that does not load, and draws none without one', () => {
    const { unmount } = render(<ReceiptPaper rows={rows} logoUrl="/logo.png" />);
    fireEvent.error(screen.getByTestId('receipt-paper-logo'));
    expect(screen.queryByTestId('receipt-paper-logo')).toBeNull();
    unmount();
    render(<ReceiptPaper rows={rows} logoUrl={null} />);
    expect(screen.queryByTestId('receipt-paper-logo')).toBeNull();
  });
});

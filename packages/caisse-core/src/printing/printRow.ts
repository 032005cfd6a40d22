// The row model of everything printed on a receipt printer. The service lays out fiscal
// documents as these rows; the till lays out its own few documents with the same model.

/** `normal` is plain, `bold` bold at single size, `double` bold at double width and height. */
export type PrintEmphasis = 'normal' | 'bold' | 'double';

export type PrintRow =
  | { readonly kind: 'blank' }
  /** Room left for a pre-printed or stamped logo; no image is sent to the printer. */
  | { readonly kind: 'logo' }
  | { readonly kind: 'barcode'; readonly value: string; readonly caption: string }
  | { readonly kind: 'text'; readonly text: string; readonly emphasis: PrintEmphasis };

/** Any emphasis but `normal` is bold; only `double` doubles the size. */
export function emphasisStyle(emphasis: string): { scale: 1 | 2; bold: boolean } {
  return { scale: emphasis === 'double' ? 2 : 1, bold: emphasis !== 'normal' };
}
